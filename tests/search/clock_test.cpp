// The time rules under a clock: the budget and the hard limit that the clock, its
// increment and the moves to the next control give a move, and the rule that starts
// an iteration only when it is expected to end in time.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "main/reset.h"
#include "position/board.h"
#include "position/move.h"
#include "search/clock.h"

namespace quorvel::test {
namespace {

TEST(ClockBudget, ShareIncrementAndMovesToGo) {
    struct Row {
        const char* name;
        int         timeAdjust;
        int32_t     centiseconds; // the time command's clock
        int64_t     incrementMs;
        int32_t     levelMoves; // xboard's moves per control, counted from the game's plies
        int32_t     movesToGo;  // UCI's, given
        uint16_t    plies;      // played since the game's first position
        int32_t     movesLeft;
        int64_t     budgetMs;
        int64_t     hardLimitMs;
        bool        blackBegins = false; // the game's first position has Black to move
    };
    const Row rows[] = {
        // Sudden death without increment: the hundredth (or the time_adjust share), and
        // the hard limit of three times it within a third of the clock less 50 ms.
        { "5 minutes", 0, 30000, 0, 0, 0, 0, 0, 3000, 9000 },
        { "5 minutes, time_adjust 60", 60, 30000, 0, 0, 0, 0, 0, 7500, 22500 },
        { "1 second", 0, 100, 0, 0, 0, 0, 0, 10, 30 },
        { "no level counts no moves", 0, 30000, 0, 0, 0, 60, 0, 3000, 9000 },
        // The increment: three quarters of it on top of the share; the hard limit keeps
        // two thirds of the clock after the increment, and at most four fifths of it.
        { "1 s + 1 s", 0, 100, 1000, 0, 0, 0, 0, 750, 750 },
        { "2 min + 1 s", 0, 12000, 1000, 0, 0, 0, 0, 1950, 5850 },
        { "2 min + 1 s at 1.5 s left", 0, 150, 1000, 0, 0, 0, 0, 760, 1150 },
        { "a clock below the increment", 0, 50, 1000, 0, 0, 0, 0, 350, 350 },
        { "an empty clock", 0, 0, 1000, 0, 0, 0, 0, 0, 0 },
        // The moves to go: at least the clock over the moves left and 2, and a hard limit
        // of at most three times that (less 50 ms), or four fifths of the clock.
        { "UCI movestogo 1, 5 s", 0, 500, 0, 0, 1, 0, 1, 1666, 3950 },
        { "UCI movestogo 10 + 0.5 s", 0, 1000, 500, 0, 10, 0, 10, 1208, 2949 },
        { "movestogo over the level", 0, 1000, 0, 40, 10, 0, 10, 833, 2449 },
        { "40 moves in 1 minute, first move", 0, 6000, 0, 40, 0, 0, 40, 1428, 4234 },
        { "as Black", 0, 6000, 0, 40, 0, 1, 40, 1428, 4234 },
        { "the last move of the control", 0, 2000, 0, 40, 0, 78, 1, 6666, 15950 },
        { "the next control", 0, 6000, 0, 40, 0, 81, 40, 1428, 4234 },
        { "Black moving first", 0, 6000, 0, 40, 0, 0, 40, 1428, 4234, true },
        { "White after Black's first move, as xboard counts it", 0, 6000, 0, 40, 0, 1, 39, 1463,
            4339, true },
        { "White's last move of its first control", 0, 2000, 0, 40, 0, 77, 1, 6666, 15950, true },
        { "White's first move of the next control", 0, 6000, 0, 40, 0, 79, 40, 1428, 4234, true },
        { "a small share of a long control", 99, 6000, 0, 40, 0, 0, 40, 4234, 4234 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetEngineState();
        settings.timeAdjust = row.timeAdjust;
        ApplyLevelCommand({ row.levelMoves, row.incrementMs, row.movesToGo });
        pathLength = row.plies;
        sideToMove = (row.plies % 2 == 0) == row.blackBegins ? kBlack : kWhite;
        ApplyTimeCommand(row.centiseconds);
        EXPECT_EQ(MovesLeftInControl(), row.movesLeft);
        EXPECT_EQ(SearchBudgetMs(), row.budgetMs);
        EXPECT_EQ(HardLimitMs(), row.hardLimitMs);
    }
    pathLength = 0;
    sideToMove = kWhite;
}

// A time per move, a depth and analysis keep their budget whatever the control says.
TEST(ClockBudget, OnlyTheClockTakesTheControl) {
    ResetEngineState();
    ApplyLevelCommand({ 40, 1000, 5 });
    ApplyMoveTimeCommand(2000);
    EXPECT_EQ(SearchBudgetMs(), 2000);
    EXPECT_EQ(HardLimitMs(), 1900);
    ApplyDepthOnlyBudget();
    EXPECT_EQ(SearchBudgetMs(), kDepthOnlyBudget);
    EXPECT_EQ(HardLimitMs(), kNoHardLimit);
}

TEST(IterationRule, ExpectedTimeOfTheNextIteration) {
    struct Row {
        int64_t lastMs, previousMs, expectedMs;
    } rows[] = {
        { 0, -1, kDefaultGrowth },             // nothing measurable: at least 1 ms grown
        { 3, 2, 3 * kDefaultGrowth },          // the one before too short to measure
        { 400, 100, 1600 },                    // grown as the last two grew
        { 350, 100, 1225 },                    //
        { 1000, 100, 1000 * kMaxGrowth },      // a jump is held to the largest growth
        { 100, 90, 100 * kMinGrowth },         // and a stall to the smallest
        { 200, kMeasurableIterationMs, 1600 }, // from the shortest measurable one on
    };
    for (const Row& row : rows)
        EXPECT_EQ(ExpectedIterationMs(row.lastMs, row.previousMs), row.expectedMs)
            << row.lastMs << " after " << row.previousMs;
}

// Whether a next iteration may start, where the answer does not depend on the speed
// of the machine: a clock with no time left for it, and the searches the rule leaves
// alone.
TEST(IterationRule, AppliesUnderAClockOnly) {
    ResetEngineState();
    settings.timeAdjust = 0;
    ApplyTimeCommand(99); // a share of 0: no time beyond the first iteration
    StartSearchClock();
    EXPECT_TRUE(NextIterationFits()); // no iteration ended yet: the first always runs
    NoteIterationEnd();
    EXPECT_FALSE(NextIterationFits());
    ApplyMoveTimeCommand(1);
    StartSearchClock();
    NoteIterationEnd();
    EXPECT_TRUE(NextIterationFits()); // a time per move runs to its deadline as ever
    ApplyTimeCommand(99);
    StartOpenSearchClock();
    NoteIterationEnd();
    EXPECT_TRUE(NextIterationFits()); // a search on the opponent's time
}

} // namespace
} // namespace quorvel::test
