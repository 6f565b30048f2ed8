// The position loader of setboard and the tools on arbitrary text. A refused text must
// leave the position as it was; an accepted one must be consistent, and every legal move of it
// must make and take back cleanly, down to two plies.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "game/fen.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/move.h"

namespace {

void WalkMoves(int depth) {
    using namespace quorvel;
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    for (int i = 0; i < count; ++i) {
        MakeMove(list[i]);
        quorvel::fuzz::CheckPosition("MakeMove");
        if (depth > 1) WalkMoves(depth - 1);
        UnmakeMove();
    }
    ReleaseMoveList(list);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::fuzz::InitialiseFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    fuzz::StartInput();
    PrepareEngineTables(fuzz::kFuzzSeed);
    SetupInitialPosition();
    const std::string before = CurrentFen();
    std::string       error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // First as setboard loads it, with the move counters and the checks held to a
    // game's rules: a refusal leaves the position as it was, and whatever it accepts
    // the tools' loader accepts too.
    int32_t    clock  = 0;
    const bool strict = LoadFen(text, error, &clock);
    if (strict ? clock < 0 : (error.empty() || CurrentFen() != before)) std::abort();
    if (strict) {
        ClearBoard();
        SetupInitialPosition();
    }
    error.clear();
    if (!LoadFen(text, error)) {
        if (strict) std::abort();
        if (error.empty() || CurrentFen() != before) std::abort();
        fuzz::CheckPosition("refused FEN");
        return 0;
    }
    fuzz::CheckPosition("LoadFen");
    // The loader and the writer agree: what was read is read back to the same text.
    const std::string written = CurrentFen();
    if (!LoadFen(written, error) || CurrentFen() != written) std::abort();
    WalkMoves(2);
    fuzz::CheckPosition("after the walk");
    fuzz::CheckNothingAllocated("fen");
    return 0;
}
