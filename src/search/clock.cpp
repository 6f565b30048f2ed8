#include "search/clock.h"

#include <algorithm>
#include <cstdint>

#include "base/platform.h"
#include "base/settings.h"

namespace quorvel {

int32_t      moveTimeBudget;
int32_t      engineClock;
int32_t      clockIncrement;
int          receivedMoveCount;
int64_t      searchDeadline;
int64_t      searchHardDeadline = kNoHardLimit;
double       searchStartTime;
BudgetSource budgetSource = BudgetSource::kNone;
int32_t      fixedMoveTimeMs;
int64_t      clockLeftMs = -1;

namespace {

constexpr int64_t kMsPerCentisecond = 10;
constexpr int64_t kShareBase        = 100; // a move's share is a (100 - timeAdjust)-th
// A fixed time per move keeps back at most kMoveTimeMarginMs, and on very short
// times per move (a UCI host's movetime) a tenth of it.
constexpr int64_t kMoveTimeMarginDivisor = 10;

int32_t moveTimeMs;                         // the time per move that the last st gave
int64_t pendingHardDeadline = kNoHardLimit; // this search's hard deadline, set when armed

} // namespace

int32_t ClampBudget(int64_t ms) {
    if (ms > INT32_MAX) return INT32_MAX;
    if (ms < INT32_MIN) return INT32_MIN;
    return int32_t(ms);
}

void ResetTimeControl() {
    moveTimeBudget  = kDefaultBudget;
    budgetSource    = BudgetSource::kNone;
    fixedMoveTimeMs = 0;
    moveTimeMs      = 0;
    clockLeftMs     = -1;
}

// The clock is recorded in every case. While a time per move is in force, the GUI's
// clock only bounds the hard limit: xboard answers st with a time command before every
// move, whose hundredth share would leave most of the move's time unused.
void ApplyTimeCommand(int32_t centiseconds) {
    engineClock = centiseconds;
    clockLeftMs = std::max<int64_t>(centiseconds, 0) * kMsPerCentisecond;
    if (fixedMoveTimeMs > 0) {
        moveTimeBudget = fixedMoveTimeMs;
        budgetSource   = BudgetSource::kMoveTime;
        return;
    }
    const int64_t shares = kShareBase - settings.timeAdjust;
    if (shares <= 0) return; // refused by the settings; kept as a guard
    moveTimeBudget = ClampBudget(int64_t(engineClock) / shares * kMsPerCentisecond);
    budgetSource   = BudgetSource::kClock;
}

void ApplyMoveTimeCommand(int64_t ms) {
    moveTimeBudget = ClampBudget(ms);
    if (moveTimeBudget > 0) {
        fixedMoveTimeMs = moveTimeMs = moveTimeBudget;
        budgetSource                 = BudgetSource::kMoveTime;
    } else {
        fixedMoveTimeMs = 0;
        budgetSource    = BudgetSource::kNone;
    }
}

void ApplyDepthOnlyBudget() {
    moveTimeBudget = kDepthOnlyBudget;
    budgetSource   = BudgetSource::kDepthOnly;
}

void ApplyAnalyzeBudget() {
    moveTimeBudget = kAnalyzeBudget;
    budgetSource   = BudgetSource::kAnalysis;
}

// A new time control ends the time per move; the budget in force is kept, and the
// clock of the earlier control no longer tells what is left.
void ApplyLevelCommand() {
    fixedMoveTimeMs = 0;
    clockLeftMs     = -1;
}

void ApplyGoCommand() {
    if (receivedMoveCount <= 0) return;
    receivedMoveCount /= 2;
    moveTimeBudget = ClampBudget(int64_t(moveTimeBudget) + 2 * int64_t(settings.movesPerControl)
        - 6 * int64_t(receivedMoveCount));
}

bool FirstIterationGuaranteed() {
    switch (budgetSource) {
    case BudgetSource::kNone:
    case BudgetSource::kClock:
    case BudgetSource::kMoveTime:
        return true;
    default:
        return false; // a depth or analysis budget never runs out before it
    }
}

TimeControlState SaveTimeControl() {
    return { moveTimeBudget, budgetSource, fixedMoveTimeMs, moveTimeMs, clockLeftMs };
}

void RestoreTimeControl(const TimeControlState& state) {
    moveTimeBudget  = state.budget;
    budgetSource    = state.source;
    fixedMoveTimeMs = state.fixedMoveTimeMs;
    moveTimeMs      = state.moveTimeMs;
    clockLeftMs     = state.clockLeftMs;
}

// From the clock: at most kOverrunFactor times the budget, and never more than a
// third of what is left, less the GUI's delay (the move overhead). From a time per
// move: that time less a margin, at least the move overhead, and less than the whole
// clock when the GUI reported one (under st the GUI's clock holds the move's own time,
// so all of it may be used). The soft deadline never outlasts the hard limit once that
// is armed, so every budget leaves the overhead free.
int64_t HardLimitMs() {
    int64_t       limit    = kNoHardLimit;
    const int64_t overhead = std::max<int64_t>(settings.moveOverhead, 0);
    switch (budgetSource) {
    case BudgetSource::kNone: // the default budget, as a clock's share
    case BudgetSource::kClock:
        limit = kOverrunFactor * int64_t(moveTimeBudget);
        if (clockLeftMs >= 0) limit = std::min(limit, clockLeftMs / kClockShareDivisor - overhead);
        break;
    case BudgetSource::kMoveTime:
        limit = moveTimeMs
            - std::max(overhead, std::min(kMoveTimeMarginMs, moveTimeMs / kMoveTimeMarginDivisor));
        if (clockLeftMs >= 0) limit = std::min(limit, clockLeftMs - overhead);
        break;
    default:
        return kNoHardLimit;
    }
    return std::max<int64_t>(limit, 0);
}

void StartSearchClock() {
    const int64_t now   = NowMs();
    const int64_t limit = HardLimitMs();
    searchDeadline      = now + moveTimeBudget;
    pendingHardDeadline = limit == kNoHardLimit ? kNoHardLimit : now + limit;
    searchHardDeadline  = kNoHardLimit;
}

void StartOpenSearchClock() {
    searchDeadline = pendingHardDeadline = searchHardDeadline = kNoHardLimit;
}

void ArmHardLimit() {
    searchHardDeadline = pendingHardDeadline;
}

double ElapsedSeconds() {
    return WallSeconds() - searchStartTime;
}

bool DeadlineReached() {
    const int64_t now = NowMs();
    return now >= searchDeadline || now >= searchHardDeadline;
}

bool HardLimitReached() {
    return searchHardDeadline != kNoHardLimit && NowMs() >= searchHardDeadline;
}

} // namespace quorvel
