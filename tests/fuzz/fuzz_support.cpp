#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/line_reader.h"
#include "base/platform.h"
#include "base/settings.h"
#include "game/edit.h"
#include "game/fen.h"
#include "game/initialise.h"
#include "main/reset.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/move.h"
#include "search/stats.h"
#include "search/variation.h"
#include "xboard/command_loop.h"
#include "xboard/xboard_report.h"

namespace quorvel::fuzz {

void InitialiseFuzzing() {
    static bool done = false;
    if (done) return;
    done = true;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    // The reports are rendered as the engine renders them, though nobody reads them.
    SetReportSink(RenderXboardReport);
    endByException = true;
    PinSeedSeconds(kFuzzSeed);
    // The engine reads quorvel.ini from its working directory at every new game; the
    // runs must not depend on whatever file happens to lie there.
    if (std::filesystem::exists("quorvel.ini")) {
        std::fprintf(stderr, "run the fuzz targets in a directory without quorvel.ini\n");
        std::abort();
    }
}

void StartInput() {
    ResetEngineState();
    SetEngineInput(stdin);
    endByException = true;
    LimitSearch();
}

void LimitSearch() {
    settings.ttSizeBits = kFuzzTableBits;
    settings.depthCap   = kFuzzDepthCap;
    if (moveTimeBudget > kFuzzTimeLimit || moveTimeBudget < 0) moveTimeBudget = kFuzzTimeLimit;
    nodeLimit = kFuzzNodeLimit;
}

FILE* OpenAsInput(const uint8_t* data, size_t size) {
    // fmemopen refuses a zero-sized buffer: an empty input is a stream with nothing in it.
    static char empty[1];
    FILE*       stream = size == 0 ? fmemopen(empty, 1, "r") : fmemopen((void*)data, size, "r");
    if (stream == nullptr) std::abort();
    if (size == 0) std::fgetc(stream);
    return stream;
}

void CheckPosition(const char* where) {
    // Until the first new, go or edit the board is the all-zero board of process start.
    if (board[0] != kOffBoard && !engineInitialised && !positionEdited) return;
    // An edited position that is no chess position (two kings of a colour) is refused
    // for play and keeps only one king square: for it the key alone is compared.
    const bool consistent = editedPositionPlayable
        ? PositionIsConsistent(where, false)
        : ComputeKeyFromScratch() == keyHistory[pathLength];
    if (!consistent) {
        std::fprintf(stderr, "inconsistent position after %s\n", where);
        std::abort();
    }
}

void CheckNothingAllocated(const char* where) {
    if (moveListCount != 0 || pathMoveCount != 0) {
        std::fprintf(stderr, "%s: %u move lists and %u path moves still allocated\n", where,
            unsigned(moveListCount), unsigned(pathMoveCount));
        std::abort();
    }
}

} // namespace quorvel::fuzz
