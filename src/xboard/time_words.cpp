#include "xboard/time_words.h"

#include <cstdio>

#include "base/platform.h"
#include "base/settings.h"
#include "game/book_play.h"
#include "search/clock.h"
#include "search/think.h"
#include "xboard/command_loop.h"
#include "xboard/command_words.h"

namespace quorvel {

bool OnTime(const char* line) {
    ReadNumber(line, engineClock);
    NoteEarlySetting(clockSetEarly);
    ApplyTimeCommand(engineClock);
    return true;
}

bool OnLevel(const char* line) {
    int32_t* targets[3] = { &settings.movesPerControl, &engineClock, &clockIncrement };
    ReadNumbers(line, targets, 3);
    NoteEarlySetting(clockSetEarly);
    ApplyLevelCommand();
    return true;
}

bool OnSt(const char* line) {
    int32_t seconds = moveTimeBudget; // a missing number multiplies the budget in force
    ReadNumber(line, seconds);
    NoteEarlySetting(clockSetEarly);
    ApplyMoveTimeCommand(int64_t(seconds) * kMsPerSecond);
    return true;
}

bool OnSd(const char* line) {
    int32_t depth = settings.maxSearchDepth; // a missing number keeps the depth in force
    ReadNumber(line, depth);
    NoteEarlySetting(depthSetEarly);
    NoteEarlySetting(clockSetEarly);
    ApplyDepthOnlyBudget();
    settings.maxSearchDepth = DepthLimitFor(depth);
    fixedDepthAsked         = true;
    std::printf("\ndepth set to %d\n", depth);
    return true;
}

} // namespace quorvel
