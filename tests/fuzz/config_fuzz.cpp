// The configuration reader on arbitrary file contents, read twice as two new games
// would (some keys depend on the previous reading), then a small search with the
// settings that resulted, so that values that would break the material tables or
// the clock arithmetic are caught where they are used.
#include <cstdlib>
#include <unistd.h>

#include "base/platform.h"
#include "base/settings.h"
#include "fuzz_support.h"
#include "game/engine_turn.h"
#include "xboard/command_loop.h"

namespace {

const char* ScratchFile() {
    static char name[64] = "";
    if (name[0] == '\0') {
        std::snprintf(name, sizeof name, "/tmp/quorvel-fuzz-ini-%d", int(getpid()));
    }
    return name;
}

void CheckSettings() {
    using namespace quorvel;
    const bool sound = settings.pawnValue >= kMinPawnValue && settings.pawnValue <= kMaxPawnValue
        && settings.pawnValueEndgame >= kMinPawnValue && settings.pawnValueEndgame <= kMaxPawnValue
        && settings.timeAdjust < kTimeAdjustLimit;
    if (!sound) {
        std::fprintf(stderr, "unsound settings: pawn %d, endgame pawn %d, time adjust %d\n",
            settings.pawnValue, settings.pawnValueEndgame, settings.timeAdjust);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::fuzz::InitialiseFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    fuzz::StartInput();
    FILE* file = std::fopen(ScratchFile(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    try {
        for (int reading = 0; reading < 2; ++reading) {
            ReadConfigFile(ScratchFile());
            CheckSettings();
        }
        // A game with these settings: the table set-up, the scaling, a clock command
        // and one small search (the working directory holds no quorvel.ini).
        fuzz::LimitSearch();
        HandleLine("new\n");
        HandleLine("time 3000\n");
        HandleLine("go\n");
        fuzz::LimitSearch();
        EngineTurn();
        fuzz::CheckPosition("EngineTurn");
    } catch (const ProcessEnded&) { }
    std::remove(ScratchFile());
    fuzz::CheckNothingAllocated("config");
    return 0;
}
