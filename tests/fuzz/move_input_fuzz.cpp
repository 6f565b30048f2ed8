// Move input on positions reached by legal moves: the leading bytes up to the first
// line feed choose moves from the generated lists (one byte per move), the next byte
// sets the engine's side and force mode, and the rest, cut to one line piece as the
// loop reads it, is the word handed to move input.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "game/fen.h"
#include "game/move_input.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/move.h"
#include "xboard/command_loop.h"

namespace {

void PlayChosenMoves(const uint8_t* choices, size_t count) {
    using namespace quorvel;
    for (size_t i = 0; i < count && pathLength < kMaxGamePly; ++i) {
        Move*         list = nullptr;
        const uint8_t n    = GenerateMoves(list);
        if (n == 0) return;
        MakeMove(list[choices[i] % n]);
        ReleaseMoveList(list);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::fuzz::InitialiseFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const uint8_t* end     = data + size;
    const uint8_t* newline = std::find(data, end, uint8_t('\n'));
    if (newline == end || newline + 1 == end) return 0;
    fuzz::StartInput();
    PrepareEngineTables(fuzz::kFuzzSeed);
    SetupInitialPosition();
    PlayChosenMoves(data, size_t(newline - data));
    fuzz::CheckPosition("random moves");

    const uint8_t mode    = newline[1];
    computerSide          = mode & 1 ? kWhite : kBlack;
    forceMode             = (mode >> 1) & 1;
    skipEmptyMove         = (mode >> 2) & 1;
    const uint8_t* word   = newline + 2;
    const size_t   length = std::min<size_t>(size_t(end - word), size_t(kLineBufferSize - 1));
    std::memset(commandWord, 0, sizeof commandWord);
    std::memcpy(commandWord, word, length);

    const uint16_t before = pathLength;
    const bool     played = ParseMove();
    if (pathLength != before + (played ? 1 : 0)) std::abort();
    fuzz::CheckPosition("ParseMove");
    if (played) {
        UnmakeMove();
        fuzz::CheckPosition("UnmakeMove");
    }
    fuzz::CheckNothingAllocated("move input");
    return 0;
}
