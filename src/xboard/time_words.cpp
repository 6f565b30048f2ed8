#include "xboard/time_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// level MPS BASE INC: the moves per control, the base time in minutes (of xboard's
// minutes:seconds the minutes are kept) and the increment in seconds, which may have a
// fraction (xboard sends 0.1). The words are read in order until one does not parse;
// what is not read keeps its value.
bool OnLevel(const char* line) {
    char        words[3][kLineBufferSize];
    const char* p = AfterFirstWord(line);
    for (char* word : words) p = NextWord(p, word);
    ClockControl control { levelMoves, incrementMs, 0 };
    if (ParseInt(words[0], settings.movesPerControl)) {
        control.movesPerControl = settings.movesPerControl;
        char*        end        = words[2];
        const double seconds    = ParseInt(words[1], engineClock) ? std::strtod(words[2], &end) : 0;
        if (end != words[2] && std::isfinite(seconds)) {
            const double ms     = std::clamp(seconds * kMsPerSecond, 0.0, double(INT32_MAX));
            control.incrementMs = int64_t(ms);
            clockIncrement      = int32_t(ms / kMsPerSecond);
        }
    }
    NoteEarlySetting(clockSetEarly);
    ApplyLevelCommand(control);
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
