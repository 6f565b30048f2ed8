// The whole command loop fed arbitrary bytes as its standard input. The driver runs
// the loop's own steps (the engine's turn when it is to move, pondering after it when
// hard asked for it, otherwise one line)
// so that it can keep every search small between two lines; quit and fatal errors
// end the run by exception. Afterwards nothing may stay allocated and the position
// must agree with a recomputation.
#include <cstring>

#include "base/line_reader.h"
#include "base/platform.h"
#include "fuzz_support.h"
#include "game/engine_turn.h"
#include "game/pending_lines.h"
#include "game/ponder.h"
#include "position/board.h"
#include "xboard/command_loop.h"
#include "xboard/search_input.h"

namespace {

constexpr int kMaxEngineTurns = 6; // engine moves per input, so that one input stays cheap

void RunLoop() {
    using namespace quorvel;
    int turns = 0;
    forceMode = 1;
    HearInputDuringSearches(true); // the searches read ahead in the input, as the engine's do
    for (;;) {
        fuzz::LimitSearch();
        if (EngineIsToMove()) {
            if (++turns > kMaxEngineTurns)
                forceMode = 1;
            else if (EngineTurn())
                break;
            fuzz::CheckPosition("EngineTurn");
            continue;
        }
        if (PonderDue()) {
            Ponder();
            fuzz::CheckPosition("Ponder");
            continue;
        }
        if (!NextCommandLine(inputLine)) break;
        if (PonderIsOpen())
            HandleLineWhilePondering(inputLine);
        else
            HandleLine(inputLine);
        fuzz::CheckPosition("HandleLine");
    }
    EndPondering(); // as the loop does when it returns
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::fuzz::InitialiseFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    fuzz::StartInput();
    FILE* input = fuzz::OpenAsInput(data, size);
    SetEngineInput(input);
    try {
        RunLoop();
    } catch (const ProcessEnded&) {
        // quit, or a fatal error that ends the process
    }
    SetEngineInput(stdin);
    std::fclose(input);
    fuzz::CheckNothingAllocated("command loop");
    return 0;
}
