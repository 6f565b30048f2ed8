// The engine's replies under the clock situations a GUI can create, driven through the
// real binary as a GUI drives it (the input stays open): every reply is a searched
// move (a thinking line at depth 1 or more before it; the mate in one found; the queen
// not left where a pawn or the king takes it), and the move comes within its hard
// limit plus a margin for a loaded machine. A fixed time per move is also used: the
// reply takes at least half of it. Positions full of captures, whose first iteration
// alone would take minutes, still get a move within the clock, and every command that
// stops a search acts inside that iteration. No check depends on how fast the machine
// is: the upper bounds have a generous margin, and a slow machine only makes the lower
// bound easier to meet.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "movegen/attacks.h"
#include "position/board.h"
#include "position/move.h"
#include "support/paced_engine.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

struct Position {
    const char* name;
    const char* fen;
    const char* edit; // the same position as the edit lines that set it up
};

const Position kMateInOne    = { "mate", "6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1",
       "edit\n#\nKg1\nRe1\nc\nKg8\nPf7\nPg7\nPh7\n.\n" };
const Position kHangingQueen = { "queen", "6k1/8/3p4/4p3/8/8/4Q3/6K1 w - - 0 1",
    "edit\n#\nKg1\nQe2\nc\nKg8\nPd6\nPe5\n.\n" };

struct ClockCase {
    std::string name;
    int         timeAdjust;  // 0 needs no configuration file
    std::string commands;    // what the GUI sends before go
    int64_t     hardLimitMs; // worked out by hand from the rules
    int64_t     minSearchMs; // what the search must at least use (fixed time per move)
};

// The hard limits of "time N" by clock (centiseconds) and time_adjust: the smaller of
// three times the share ((N div (100 - adjust)) * 10 ms) and a third of the clock
// less 50 ms, and never below 0.
constexpr int     kClocks[]          = { 1, 50, 99, 100, 3000 };
constexpr int     kAdjusts[]         = { 0, 70, 98, 99 };
constexpr int64_t kClockLimits[5][4] = {
    { 0, 0, 0, 0 },
    { 0, 30, 116, 116 },
    { 0, 90, 280, 280 },
    { 30, 90, 283, 283 },
    { 900, 3000, 9950, 9950 },
};

std::vector<ClockCase> ClockCases() {
    std::vector<ClockCase> cases;
    for (int c = 0; c < 5; ++c)
        for (int a = 0; a < 4; ++a)
            cases.push_back(
                { "time_" + std::to_string(kClocks[c]) + "_adjust_" + std::to_string(kAdjusts[a]),
                    kAdjusts[a], "time " + std::to_string(kClocks[c]) + "\notim 100\n",
                    kClockLimits[c][a], 0 });
    // A fixed time per move: its time less 100 ms; under xboard, which sends the
    // move's time as the clock before every move, the same; and bounded by a clock
    // shorter than the time per move, less 50 ms.
    cases.push_back({ "st_1", 0, "st 1\n", 900, 500 });
    cases.push_back({ "st_5", 0, "st 5\n", 4900, 2500 });
    cases.push_back({ "st_1_as_xboard_sends_it", 0, "st 1\ntime 100\notim 100\n", 900, 500 });
    cases.push_back({ "st_5_with_a_2_s_clock", 0, "st 5\ntime 200\n", 1950, 975 });
    // The level's increment and moves per control raise the share: 1 s + 1 s gives
    // three quarters of the increment, held to four fifths of the clock less 50 ms;
    // 40 moves in 5 s the clock over 42 moves, three times that less 50 ms as the hard
    // limit.
    cases.push_back({ "level_increment", 0, "level 0 0:01 1\ntime 100\notim 100\n", 750, 0 });
    cases.push_back(
        { "level_moves_per_control", 0, "level 40 0:05 0\ntime 500\notim 500\n", 307, 0 });
    // Depths past the signed byte: the clock that xboard sends beside them ends them.
    for (const int depth : { 127, 128, 200, 255 })
        cases.push_back({ "sd_" + std::to_string(depth), 0,
            "sd " + std::to_string(depth) + "\ntime 100\n", 30, 0 });
    return cases;
}

// A loaded machine may start the engine late or hold a finished move back: a second,
// and a quarter more for long limits.
constexpr int64_t kLoadMarginMs      = 1000;
constexpr int64_t kLoadMarginDivisor = 4;

// The deepest iteration of the thinking lines before the move line (0 without any).
int DeepestBefore(const std::string& output, size_t end) {
    int               deepest = 0;
    const std::string head    = output.substr(0, end);
    const std::regex  line(R"((^|\n|> )( [1-9]|[1-9][0-9]) -?\d+ \d+ \d+ )");
    for (auto it = std::sregex_iterator(head.begin(), head.end(), line);
         it != std::sregex_iterator(); ++it)
        deepest = std::max(deepest, std::stoi((*it)[2]));
    return deepest;
}

Square WhiteQueenSquare() {
    for (int q = 0; q < kBoardCells; ++q)
        if (board[q] == (kQueen | kWhite)) return Square(q);
    ADD_FAILURE() << "no white queen";
    return kNoSquare;
}

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeLimits : public ::testing::TestWithParam<ClockCase> { };

TEST_P(TimeLimits, EveryReplyIsSearchedAndInTime) {
    const ClockCase& c = GetParam();
    for (const Position& p : { kMateInOne, kHangingQueen }) {
        SCOPED_TRACE(p.name);
        const std::string ini   = "*time_adjust " + std::to_string(c.timeAdjust) + "\n";
        const auto        start = std::chrono::steady_clock::now();
        PacedEngine       engine({}, c.timeAdjust != 0 ? &ini : nullptr);
        engine.SendLines("xboard\nprotover 2\nnew\nforce\n" + std::string(p.edit) + "post\n"
            + c.commands + "go\n");
        ASSERT_TRUE(engine.WaitFor("\nbest move score", 0));
        const int64_t tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start)
                                   .count();
        engine.Send("quit");
        EXPECT_EQ(engine.WaitForExit(), 0);
        const std::string& output = engine.Output();
        std::smatch        move;
        const std::regex   moveLine(R"(\nmove ([a-h][1-8])([a-h][1-8])\n)");
        ASSERT_TRUE(std::regex_search(output, move, moveLine)) << output;

        // Searched: a thinking line of iteration 1 or deeper came before the move.
        EXPECT_GE(DeepestBefore(output, size_t(move.position(0))), 1) << output;

        // In time: the whole run, start-up included, within the hard limit and margin.
        const int64_t bound = c.hardLimitMs + kLoadMarginMs + c.hardLimitMs / kLoadMarginDivisor;
        EXPECT_LE(tookMs, bound) << output;
        // A time per move is used: the mate ends its search at once, but the queen's
        // position keeps the search going (a slow start-up only adds to the time).
        if (p.fen == kHangingQueen.fen) {
            EXPECT_GE(tookMs, c.minSearchMs) << output;
        }

        // The move itself: the mate where there is one, and a queen that stays safe.
        const std::string coordinates = move.str(1) + move.str(2);
        if (p.fen == kMateInOne.fen) {
            EXPECT_EQ(coordinates, "e1e8");
        } else {
            SetUpPosition(p.fen);
            MakeMove(FindMove(coordinates));
            EXPECT_FALSE(IsAttacked(WhiteQueenSquare(), kBlack)) << coordinates;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TimeLimits, ::testing::ValuesIn(ClockCases()),
    [](const ::testing::TestParamInfo<ClockCase>& row) { return row.param.name; });

// Every pawn promoted, and ten and fifteen rooks a side: the capture search of the
// first iteration alone runs for minutes.
const char* const kCaptureStorms[] = {
    "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1",
    "rrrrrrrr/rr5k/8/8/8/8/RR5K/RRRRRRRR w - - 0 1",
    "rrrrrrrr/rrrrrrrk/8/8/8/8/RRRRRRRK/RRRRRRRR w - - 0 1",
};

constexpr double kStormClockSeconds  = 2;   // the clock the timed searches are given
constexpr double kStormReplySeconds  = 10;  // far above the poll's few milliseconds
constexpr double kStormSearchSeconds = 0.3; // before the command that stops the search

struct StormCase {
    const char* name;
    bool        uci;
    const char* search;    // the lines that start the search
    const char* interrupt; // sent while it runs ("" for none)
    const char* reply;     // what must come ("" for the end of the process)
    double      bound;     // seconds from the search's start
};

const StormCase kStormCases[] = {
    { "xboard_clock", false, "level 40 5 0\ntime 200\notim 200\ngo\n", "", "\nmove ",
        kStormClockSeconds },
    { "xboard_move_now", false, "sd 1\ngo\n", "?\n", "\nmove ", kStormReplySeconds },
    { "xboard_quit", false, "sd 1\ngo\n", "quit\n", "", kStormReplySeconds },
    { "xboard_exit_analysis", false, "analyze\n", "exit\nping 2\n", "pong 2\n",
        kStormReplySeconds },
    { "uci_clock", true, "go wtime 2000 btime 2000\n", "", "bestmove ", kStormClockSeconds },
    { "uci_nodes", true, "go nodes 20000\n", "", "bestmove ", kStormReplySeconds },
    { "uci_stop", true, "go infinite\n", "stop\n", "bestmove ", kStormReplySeconds },
    { "uci_quit", true, "go infinite\n", "quit\n", "", kStormReplySeconds },
};

TEST(CaptureStorms, EveryLimitAndCommandHoldsInTheFirstIteration) {
    for (const char* fen : kCaptureStorms) {
        for (const StormCase& c : kStormCases) {
            SCOPED_TRACE(std::string(c.name) + " " + fen);
            PacedEngine engine;
            if (c.uci) {
                engine.SendLines("uci\nposition fen " + std::string(fen) + "\nisready\n");
                ASSERT_TRUE(engine.WaitFor("readyok\n", 0));
            } else {
                engine.SendLines("xboard\nprotover 2\nnew\nforce\nsetboard " + std::string(fen)
                    + "\npost\nping 1\n");
                ASSERT_TRUE(engine.WaitFor("pong 1\n", 0));
            }
            const size_t mark = engine.Mark();
            engine.SendLines(c.search);
            if (*c.interrupt) {
                engine.Pause(kStormSearchSeconds);
                engine.SendLines(c.interrupt);
            }
            if (*c.reply) {
                EXPECT_TRUE(engine.WaitFor(c.reply, mark, c.bound));
                engine.Send("quit");
            }
            EXPECT_EQ(engine.WaitForExit(kStormReplySeconds), 0);
        }
    }
}

} // namespace
} // namespace quorvel::test
