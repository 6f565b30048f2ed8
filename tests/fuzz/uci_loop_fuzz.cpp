// The UCI front end fed arbitrary bytes as its standard input, as when the first
// command was uci: the loop's own steps run (lines heard during searches included)
// until quit or the end of input, with the searches kept small before every line
// (a new game puts the depth cap back). Afterwards nothing may stay allocated and the
// position must agree with a recomputation.
#include "base/line_reader.h"
#include "base/platform.h"
#include "fuzz_support.h"
#include "uci/uci_loop.h"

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
        // The game is prepared before the input's first line: a new game puts the depth
        // cap back, so a go that prepared one would search unbounded.
        StartUci("uci");
        HandleUciLine("isready");
        do {
            fuzz::LimitSearch();
        } while (RunNextUciLine());
    } catch (const ProcessEnded&) {
        // a fatal error that ends the process
    }
    SetEngineInput(stdin);
    std::fclose(input);
    fuzz::CheckPosition("UciLoop");
    fuzz::CheckNothingAllocated("UCI loop");
    return 0;
}
