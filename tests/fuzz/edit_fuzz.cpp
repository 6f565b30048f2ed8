// edit with arbitrary lines, then the engine searches and moves in whatever position
// resulted, for both sides, and takes its moves back. The first byte chooses whether
// Black is to move when the edit begins (the GUI's a2a3 before edit).
#include "base/line_reader.h"
#include "base/platform.h"
#include "fuzz_support.h"
#include "game/edit.h"
#include "game/engine_turn.h"
#include "position/board.h"
#include "xboard/command_loop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::fuzz::InitialiseFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    if (size == 0) return 0;
    const uint8_t options = data[0];
    fuzz::StartInput();
    FILE* input = fuzz::OpenAsInput(data + 1, size - 1);
    try {
        HandleLine("xboard\n");
        HandleLine("new\n");
        HandleLine("force\n");
        if (options & 1) HandleLine("a2a3\n");
        SetEngineInput(input);
        EditPosition();
        fuzz::CheckPosition("EditPosition");
        for (int turn = 0; turn < 2; ++turn) {
            computerSide = sideToMove;
            forceMode    = 0;
            fuzz::LimitSearch();
            if (EngineTurn()) break;
            fuzz::CheckPosition("EngineTurn");
        }
        if (options & 2) HandleLine("analyze\n");
        HandleLine("undo 2\n");
        fuzz::CheckPosition("undo");
    } catch (const ProcessEnded&) { }
    SetEngineInput(stdin);
    std::fclose(input);
    fuzz::CheckNothingAllocated("edit");
    return 0;
}
