#include "search/clock.h"

#include <algorithm>
#include <cstdint>

#include "base/platform.h"
#include "base/settings.h"
#include "position/board.h"
#include "position/move.h"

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
int64_t      incrementMs;
int32_t      levelMoves;
int32_t      movesToGo;

namespace {

constexpr int64_t kMsPerCentisecond = 10;
constexpr int64_t kShareBase        = 100; // a move's share is a (100 - timeAdjust)-th
// A fixed time per move keeps back at most kMoveTimeMarginMs, and on very short
// times per move (a UCI host's movetime) a tenth of it.
constexpr int64_t kMoveTimeMarginDivisor = 10;

int32_t moveTimeMs;                         // the time per move that the last st gave
int64_t pendingHardDeadline = kNoHardLimit; // this search's hard deadline, set when armed
int64_t iterationReach = kNoHardLimit; // NowMs by which a new iteration must be expected to end
int64_t lastIterationEnd;              // NowMs at the end of the last iteration (or the start)
int64_t lastIterationMs;               // how long the last complete iteration took, -1 none
int64_t previousIterationMs;           // and the one before it, -1 none

// The share of the clock before the hard limit bounds it: the time command's share,
// raised to the clock over the moves left plus a margin, plus most of the increment.
int64_t ClockShareMs() {
    int64_t       share = moveTimeBudget;
    const int32_t left  = MovesLeftInControl();
    if (left > 0 && clockLeftMs > 0)
        share = std::max(share, clockLeftMs / (int64_t(left) + kMovesToGoMargin));
    return share + incrementMs * kIncrementUseNumerator / kIncrementUseDenominator;
}

} // namespace

int32_t ClampBudget(int64_t ms) {
    if (ms > INT32_MAX) return INT32_MAX;
    if (ms < INT32_MIN) return INT32_MIN;
    return int32_t(ms);
}

// The level's control (moves per control, increment) stays: xboard sends level once
// for a match and a new game keeps it.
void ResetTimeControl() {
    moveTimeBudget  = kDefaultBudget;
    budgetSource    = BudgetSource::kNone;
    fixedMoveTimeMs = 0;
    moveTimeMs      = 0;
    clockLeftMs     = -1;
    movesToGo       = 0;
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
void ApplyLevelCommand(const ClockControl& control) {
    fixedMoveTimeMs = 0;
    clockLeftMs     = -1;
    levelMoves      = std::max<int32_t>(control.movesPerControl, 0);
    incrementMs     = std::max<int64_t>(control.incrementMs, 0);
    movesToGo       = std::max<int32_t>(control.movesToGo, 0);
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

// The side to move has played half the plies since the game's first position (the
// position set up, or the start). xboard counts a game that begins with Black to move
// as if White had moved before it: White's controls then end one move earlier.
int32_t MovesLeftInControl() {
    if (movesToGo > 0) return movesToGo;
    if (levelMoves <= 0) return 0;
    int32_t played = int32_t(pathLength / 2);
    if (sideToMove == kWhite && pathLength % 2 == 1) ++played;
    return levelMoves - played % levelMoves;
}

int64_t SearchBudgetMs() {
    if (budgetSource != BudgetSource::kClock) return moveTimeBudget;
    return std::min(ClockShareMs(), HardLimitMs());
}

// From the clock: at most kOverrunFactor times the share, and never more than four
// fifths of the clock, less the GUI's delay (the move overhead) in every case. When the moves to
// the control are not known, the clock after the move with its increment keeps two thirds of what
// it was (without an increment: never more than a third of the clock); when they are, at most
// kOverrunFactor times the clock over the moves left plus the margin, which leaves the later moves
// theirs, while the last move before the control may use most of what the control would otherwise
// leave unused. From a time per move: that time less a margin of at least the move overhead, and
// less than the whole clock (less the overhead) when the GUI reported one (under st the GUI's clock
// holds the move's own time, so all of it may be used).
int64_t HardLimitMs() {
    int64_t       limit    = kNoHardLimit;
    const int64_t overhead = std::max<int64_t>(settings.moveOverhead, 0);
    switch (budgetSource) {
    case BudgetSource::kNone: // the default budget, as a clock's share
    case BudgetSource::kClock:
        limit = kOverrunFactor * ClockShareMs();
        if (clockLeftMs >= 0) {
            const int32_t left  = MovesLeftInControl();
            const int64_t spare = left == 0
                ? clockLeftMs / kClockShareDivisor
                : kOverrunFactor * (clockLeftMs / (int64_t(left) + kMovesToGoMargin));
            limit               = std::min(limit, spare + incrementMs - overhead);
            limit               = std::min(
                              limit, clockLeftMs * kClockUseNumerator / kClockUseDenominator - overhead);
        }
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
    const int64_t now    = NowMs();
    const int64_t limit  = HardLimitMs();
    const int64_t budget = SearchBudgetMs();
    searchDeadline       = now + budget;
    pendingHardDeadline  = limit == kNoHardLimit ? kNoHardLimit : now + limit;
    searchHardDeadline   = kNoHardLimit;
    iterationReach       = budgetSource == BudgetSource::kClock
              ? now + std::min(limit, kIterationReachFactor * std::max<int64_t>(budget, 0))
              : kNoHardLimit;
    lastIterationEnd     = now;
    lastIterationMs = previousIterationMs = -1;
}

void StartOpenSearchClock() {
    searchDeadline = pendingHardDeadline = searchHardDeadline = iterationReach = kNoHardLimit;
    lastIterationEnd                                                           = NowMs();
    lastIterationMs = previousIterationMs = -1;
}

void NoteIterationEnd() {
    const int64_t now   = NowMs();
    previousIterationMs = lastIterationMs;
    lastIterationMs     = now - lastIterationEnd;
    lastIterationEnd    = now;
}

int64_t ExpectedIterationMs(int64_t lastMs, int64_t previousMs) {
    const int64_t last = std::max<int64_t>(lastMs, 1);
    if (previousMs < kMeasurableIterationMs) return last * kDefaultGrowth;
    return std::clamp(last * last / previousMs, last * kMinGrowth, last * kMaxGrowth);
}

bool NextIterationFits() {
    if (iterationReach == kNoHardLimit || lastIterationMs < 0) return true;
    return NowMs() + ExpectedIterationMs(lastIterationMs, previousIterationMs) <= iterationReach;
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
