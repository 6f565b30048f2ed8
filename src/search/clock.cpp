#include "search/clock.h"

#include <cstdint>

#include "main/platform.h"
#include "main/settings.h"
#include "protocol/command_loop.h"

namespace quorvel {

int64_t searchDeadline;
double  searchStartTime;

int32_t ClampBudget(int64_t ms) {
    if (ms > INT32_MAX) return INT32_MAX;
    if (ms < INT32_MIN) return INT32_MIN;
    return int32_t(ms);
}

void ApplyTimeCommand(int32_t centiseconds) {
    engineClock          = centiseconds;
    const int64_t shares = int64_t(100) - settings.timeAdjust;
    if (shares <= 0) return; // refused by the settings; kept as a guard
    moveTimeBudget = ClampBudget(int64_t(engineClock) / shares * 10);
}

void ApplyMoveTimeCommand() {
    moveTimeBudget = ClampBudget(int64_t(moveTimeBudget) * 1000);
}

void ApplyMoveTimeMs(int32_t ms) {
    moveTimeBudget = ms;
}

void ApplyGoCommand() {
    if (receivedMoveCount <= 0) return;
    receivedMoveCount /= 2;
    moveTimeBudget = ClampBudget(int64_t(moveTimeBudget) + 2 * int64_t(settings.movesPerControl)
        - 6 * int64_t(receivedMoveCount));
}

double ElapsedSeconds() {
    return WallSeconds() - searchStartTime;
}

bool DeadlineReached() {
    return NowMs() >= searchDeadline;
}

} // namespace quorvel
