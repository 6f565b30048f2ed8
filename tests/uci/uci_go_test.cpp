// The go command: its words read into limits, the limits mapped onto the budgets the
// xboard clock commands give, and searches that report and end as the words say.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "base/settings.h"
#include "search/clock.h"
#include "search/stats.h"
#include "uci/uci_go.h"
#include "uci/uci_position.h"
#include "uci/uci_session.h"
#include "xboard/command_loop.h"

namespace quorvel::test {
namespace {

class UciGo : public UciSession { };

// Each go form sets the same budget as the xboard command it stands for.
TEST_F(UciGo, LimitsTakeTheXboardClockPaths) {
    Lines({ "position startpos moves e2e4" }); // Black to move
    struct GoCase {
        const char* words;
        void (*xboard)(); // the budget the xboard commands give
        int8_t   depth;   // the depth limit
        uint32_t nodes;   // the node budget
    };
    const GoCase kCases[] = {
        { "movetime 2000", [] { ApplyMoveTimeCommand(2000); }, 80, kNoNodeLimit },
        { "wtime 90000 btime 45000 winc 100 binc 200",
            [] {
                ApplyLevelCommand({ 0, 200, 0 });
                ApplyTimeCommand(4500);
            },
            80, kNoNodeLimit },
        { "btime 1234 wtime 99999 movestogo 12",
            [] {
                ApplyLevelCommand({ 0, 0, 12 });
                ApplyTimeCommand(123);
            },
            80, kNoNodeLimit },
        { "depth 7", ApplyDepthOnlyBudget, 7, kNoNodeLimit },
        { "depth 500", ApplyDepthOnlyBudget, 96, kNoNodeLimit },
        { "nodes 5000", ApplyDepthOnlyBudget, 80, 5000 },
        { "depth 3 movetime 700", [] { ApplyMoveTimeCommand(700); }, 3, kNoNodeLimit },
        { "infinite", ApplyAnalyzeBudget, 96, kNoNodeLimit },
        { "", ApplyAnalyzeBudget, 96, kNoNodeLimit },
        { "wtime 90000 winc 100", ApplyAnalyzeBudget, 96, kNoNodeLimit }, // no clock of its own
        { "wtime x depth 4", ApplyDepthOnlyBudget, 4, kNoNodeLimit },
        // An empty clock (Knights sends nothing else): the clock's rule, whose first
        // iteration always runs; a depth or node limit beside it governs alone.
        { "wtime 0 btime 0 movestogo 1",
            [] {
                ApplyLevelCommand();
                ApplyTimeCommand(0);
            },
            80, kNoNodeLimit },
        { "depth 8 wtime 0 btime 0", ApplyDepthOnlyBudget, 8, kNoNodeLimit },
        { "nodes 5000 wtime -10 btime 0", ApplyDepthOnlyBudget, 80, 5000 },
    };
    for (const GoCase& c : kCases) {
        SCOPED_TRACE(c.words);
        c.xboard();
        const int32_t      expected  = moveTimeBudget;
        const BudgetSource source    = budgetSource;
        const int64_t      hardLimit = HardLimitMs();
        const int64_t      budget    = SearchBudgetMs();
        moveTimeBudget               = -1;
        budgetSource                 = BudgetSource::kNone;
        EXPECT_EQ(ApplyGoLimits(ReadGoLimits(c.words)), c.depth);
        EXPECT_EQ(moveTimeBudget, expected);
        EXPECT_EQ(budgetSource, source);
        EXPECT_EQ(HardLimitMs(), hardLimit);
        EXPECT_EQ(SearchBudgetMs(), budget);
        EXPECT_EQ(nodeLimit, c.nodes);
    }
    nodeLimit = kNoNodeLimit;
}

// The search reports an info line per iteration and ends with a legal best move.
TEST_F(UciGo, SearchReportsIterationsAndALegalMove) {
    const std::regex kInfo(
        "info depth (\\d+) seldepth \\d+ score (cp -?\\d+|mate -?\\d+) time \\d+ "
        "nodes \\d+ nps \\d+ hashfull \\d+ pv( [a-h][1-8][a-h][1-8][nbrq]?)+");
    struct SearchCase {
        const char* position;
        const char* go;
        const char* bestmove; // the whole line, or the start of it
        const char* score;    // the score words of the last iteration, "" when any
    };
    const SearchCase kCases[] = {
        { "position startpos moves e2e4 e7e5", "go depth 4", "bestmove ", "" },
        { "position startpos", "go nodes 3000", "bestmove ", "" },
        { "position startpos moves g2g4", "go movetime 200", "bestmove ", "" },
        { "position fen k7/8/1K6/8/8/8/8/7R w - - 0 1", "go depth 4", "bestmove h1h8", "mate 1" },
        { "position fen 7k/p7/6K1/8/8/8/8/1R6 b - - 0 1", "go depth 4", "bestmove ", "mate -1" },
        { "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go wtime 3000 btime 3000",
            "bestmove a1a8", "mate 1" },
    };
    for (const SearchCase& c : kCases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        const std::string reply = Lines({ c.position, c.go });
        EXPECT_TRUE(OnlyUciLines(reply)) << reply;
        std::smatch last;
        int         depth = 0;
        for (std::sregex_iterator it(reply.begin(), reply.end(), kInfo), end; it != end; ++it) {
            EXPECT_GE(std::stoi((*it)[1]), depth) << reply;
            depth = std::stoi((*it)[1]);
            last  = *it;
        }
        ASSERT_GT(depth, 0) << reply;
        if (*c.score) {
            EXPECT_EQ(last[2], c.score) << reply;
        }
        const size_t best = reply.find("bestmove ");
        ASSERT_NE(best, std::string::npos) << reply;
        EXPECT_EQ(reply.compare(best, std::strlen(c.bestmove), c.bestmove), 0) << reply;
        EXPECT_EQ(reply.find("info", best), std::string::npos) << "info after bestmove\n" << reply;
        const size_t      from = best + std::strlen("bestmove ");
        const std::string word = reply.substr(from, reply.find_first_of(" \n", from) - from);
        Move              move {};
        EXPECT_TRUE(FindCoordinateMove(word, move)) << word;
    }
}

// Without a legal move the best move is the null move, and no search runs.
TEST_F(UciGo, NoLegalMoveAnswersTheNullMove) {
    for (const char* position : { "position fen k7/1R6/1K6/8/8/8/8/8 b - - 0 1",
             "position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1" }) {
        SCOPED_TRACE(position);
        Lines({ position });
        EXPECT_EQ(Lines({ "go depth 3" }), "bestmove 0000\n");
    }
}

} // namespace
} // namespace quorvel::test
