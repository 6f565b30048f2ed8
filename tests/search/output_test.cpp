// What the search prints: variation rows, thinking lines and their ICS copy, the
// statistics lines with their order, and the clock values they use.
#include <cmath>
#include <regex>
#include <sstream>
#include <vector>

#include "base/platform.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

// A chain of n nodes over legal moves of the start position (not a real line: the
// printing does not care).
PathMove* MakeChain(int n, std::vector<std::string>& texts) {
    const auto moves = LegalMoves();
    PathMove*  head  = nullptr;
    PathMove** tail  = &head;
    for (int i = 0; i < n; ++i) {
        *tail = NewPathMove(moves[size_t(i) % moves.size()]);
        texts.emplace_back(PathText(*tail));
        tail = &(*tail)->next;
    }
    return head;
}

TEST(VariationOutput, PrintPathRowsOfSixIndentedAndPadded) {
    SetUpSearch("");
    settings.coordinateMoves = 0;      // the engine's own text
    computerSide             = kBlack; // White's moves are then the opponent's: plain texts
    {
        std::vector<std::string> texts;
        PathMove*                one = MakeChain(1, texts);
        EXPECT_EQ(texts[0], " a2-a3 ");
        EXPECT_EQ(CaptureStdout([&] { PrintPath(one); }), " a2-a3  " + std::string(5 * 8, ' '));
        FreePath(one);
    }
    EXPECT_EQ(CaptureStdout([] { PrintPath(nullptr); }), "");
    for (const int n : { 1, 5, 6, 7, 12, 13, 20 }) {
        SCOPED_TRACE(n);
        std::vector<std::string> texts;
        PathMove*                chain = MakeChain(n, texts);
        const std::string        out   = CaptureStdout([&] { PrintPath(chain); });
        FreePath(chain);
        // Rows: the first at the start, the others after a newline and 21 blanks;
        // every row six columns of eight, the texts left-aligned in order.
        std::vector<std::string> rows;
        std::stringstream        in(out);
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        ASSERT_EQ(rows.size(), size_t((n + 5) / 6));
        EXPECT_NE(out.back(), '\n');
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string body = rows[r];
            if (r > 0) {
                ASSERT_EQ(body.substr(0, 21), std::string(21, ' '));
                body = body.substr(21);
            }
            ASSERT_EQ(body.size(), 48u) << "row " << r;
            for (size_t c = 0; c < 6; ++c) {
                const size_t i      = r * 6 + c;
                const auto   column = body.substr(c * 8, 8);
                EXPECT_EQ(column, i < texts.size() ? texts[i] + " " : std::string(8, ' '));
            }
        }
    }
}

// Marks (M) and unmarks (U) a node in the order of the sequence.
void ApplyMarks(PathMove* node, const std::string& sequence) {
    for (const char op : sequence) {
        if (op == 'M')
            MarkQuiescent(node);
        else
            UnmarkQuiescent(node);
    }
}

// A node's text is formed when first read, from what it depended on when the node took
// its move, with the quiescence marks made before: the same text as a node formed at
// once and marked after. A capturing promotion shows the character a mark drops and the
// capture sign, which depends on the engine's colour.
TEST(VariationOutput, TextFormedLateReadsAsFormedAtOnce) {
    SetUpSearch("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    Move promotion {};
    for (const Move& m : LegalMoves())
        if ((m.promotion & kQueen) && m.captured != kEmpty) promotion = m;
    ASSERT_NE(promotion.from, kNoSquare);
    const std::string sequences[] = { "", "M", "U", "MU", "MUM", "MM", "UM", "MUU" };
    for (const std::string& sequence : sequences) {
        PathMove* const late = NewPathMove(promotion);
        PathMove* const soon = NewPathMove(promotion);
        PathText(soon);
        ApplyMarks(late, sequence);
        ApplyMarks(soon, sequence);
        // The engine's colour changes before the late node is first read.
        const uint8_t side = computerSide;
        computerSide       = Opponent(side);
        EXPECT_STREQ(PathText(late), PathText(soon)) << sequence;
        computerSide = side;
        FreePath(late);
        FreePath(soon);
    }
}

// With coordinate moves (the default) a variation is one line of coordinate moves a
// blank apart, however long, and a capture search's mark is left out.
TEST(VariationOutput, PrintPathInCoordinatesOnOneLine) {
    SetUpSearch("");
    EXPECT_EQ(CaptureStdout([] { PrintPath(nullptr); }), "");
    std::vector<std::string> texts;
    PathMove*                chain = MakeChain(8, texts);
    chain->next->text[0]           = '.'; // as the search marks a capture search's move
    EXPECT_EQ(CaptureStdout([&] { PrintPath(chain); }), "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4");
    FreePath(chain);
}

TEST(VariationOutput, ThinkingLineColumnsAndIcsCopy) {
    SetUpSearch("");
    settings.coordinateMoves = 0;
    std::vector<std::string> texts;
    PathMove*                chain = MakeChain(2, texts);
    const std::string        path  = texts[0] + " " + texts[1] + " " + std::string(4 * 8, ' ');
    struct Case {
        int         depth;
        const char* shown;
    } cases[] = { { 1, " 1" }, { 9, " 9" }, { 31, "31" }, { 32, " 0" }, { 80, " 0" }, { 0, " 0" } };
    for (const int ics : { 0, 1 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.depth);
            settings.showThinking = 1;
            icsMode               = ics;
            stats.nodes           = 4321;
            searchStartTime       = WallSeconds();
            const std::string out = CaptureStdout([&] { PrintThinkingLine(c.depth, -77, chain); });
            // The time column varies: replace it before comparing.
            const std::string shown  = std::regex_replace(out,
                 std::regex(R"((^|\n)(tellics whisper kibitz )?([ \d]\d -77 )\d+ )"), "$1$2$3T ");
            std::string       expect = std::string(c.shown) + " -77 T 4321 " + path + "\n";
            if (ics) expect += "tellics whisper kibitz " + expect;
            EXPECT_EQ(shown, expect);
            // Thinking output off: nothing, in ICS mode too.
            settings.showThinking = 0;
            EXPECT_EQ(CaptureStdout([&] { PrintThinkingLine(c.depth, -77, chain); }), "");
        }
    }
    FreePath(chain);
}

TEST(VariationOutput, ThinkingLinesOfARealSearch) {
    // Each line: depth in two columns, value, centiseconds, nodes, then the variation:
    // in the engine's text, columns of eight, six to a row (a longer variation goes on
    // in a row of its own); in coordinates, moves a blank apart on the one line. The
    // node counts grow.
    struct Notation {
        int         coordinateMoves;
        const char* variation;
    };
    const Notation notations[] = { { 0, "((.{8}){6})" },
        { 1, "([a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*)" } };
    for (const Notation& n : notations) {
        SCOPED_TRACE(n.coordinateMoves);
        SetUpSearch("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        settings.showThinking    = 1;
        settings.coordinateMoves = n.coordinateMoves;
        const auto       r       = RunThink(3);
        const std::regex line(
            std::string(R"(^([ \d]\d) (-?\d+) (\d+) (\d+) )") + n.variation + "$");
        std::istringstream in(r.output);
        unsigned long      lastNodes = 0;
        int                lastDepth = 0;
        for (std::string text; std::getline(in, text);) {
            if (text.empty()) continue;
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, line)) << text;
            const int depth = std::stoi(m[1]);
            EXPECT_TRUE(depth == lastDepth || depth == lastDepth + 1) << text;
            EXPECT_GE(std::stoul(m[4]), lastNodes);
            lastNodes = std::stoul(m[4]);
            lastDepth = depth;
        }
        EXPECT_EQ(lastDepth, 3);
    }
}

// Blank lines are dropped, so an index into the result counts printed lines only.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream       in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(StatisticsOutput, ReportLinesInOrderWithTheCounters) {
    for (const int table : { 1, 0 }) {
        SCOPED_TRACE(table);
        SetUpSearch("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        settings.showHashStats = 1;
        transpo                = table;
        const auto  r          = RunThink(3);
        const auto  lines      = Lines(r.output);
        std::smatch m;
        size_t      i = 0;
        if (table) {
            ASSERT_TRUE(std::regex_match(lines.at(i++), m,
                std::regex(R"(\[(\d+) positions remaining in transposition table\])")));
            EXPECT_EQ(m[1], "0");
        }
        ASSERT_TRUE(std::regex_match(lines.at(i++), m,
            std::regex(R"((\d+) nodes \(int:(\d+), leaf:(\d+), quies:(\d+)\), (\d+) n/s)")))
            << r.output;
        EXPECT_EQ(std::stoul(m[1]), stats.nodes);
        EXPECT_EQ(std::stoul(m[2]), stats.interiorNodes);
        EXPECT_EQ(std::stoul(m[3]), stats.leafNodes);
        EXPECT_EQ(std::stoul(m[4]), stats.quiesNodes);
        if (table) {
            ASSERT_TRUE(std::regex_match(lines.at(i++), m,
                std::regex(
                    R"((\d+) filled \(([ \d]\d\.\d\d)%\), (\d+) reads, (\d+) hits \(([ \d]\d\.\d\d)%\) (\d+) writes)")))
                << r.output;
            EXPECT_EQ(std::stoul(m[1]), CountFilledEntries());
            EXPECT_NEAR(std::stod(m[2]), TableFillPercent(), 0.005);
            EXPECT_EQ(std::stoul(m[3]), tableStats.reads);
            EXPECT_EQ(std::stoul(m[4]), tableStats.hits);
            EXPECT_NEAR(std::stod(m[5]), tableStats.hits * 100.0 / tableStats.reads, 0.005);
            EXPECT_EQ(std::stoul(m[6]), tableStats.writes);
            // The root store is counted and fills an entry.
            EXPECT_GT(tableStats.writes, 0u);
            ASSERT_TRUE(std::regex_match(
                lines.at(i++), m, std::regex(R"((\d+) collisions, (\d+) expected)")))
                << r.output;
            EXPECT_EQ(std::stoul(m[1]), tableStats.collisions);
            EXPECT_EQ(
                std::stoul(m[2]), ExpectedCollisions(CountFilledEntries() + tableStats.collisions));
        }
        ASSERT_TRUE(std::regex_match(
            lines.at(i++), m, std::regex(R"((\d+) moves in (\d+) times \(([ \d]\d\.\d\d)\))")))
            << r.output;
        EXPECT_EQ(std::stoul(m[1]), movesGenerated);
        EXPECT_EQ(std::stoul(m[2]), generatorCalls);
        EXPECT_EQ(i, lines.size()) << "the generator line comes last";
        EXPECT_EQ(CountLines(r.output, "Error"), 0);
    }
}

TEST(StatisticsOutput, NothingWithoutShowHashStats) {
    SetUpSearch("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const auto r = RunThink(3);
    EXPECT_EQ(r.output, "\n");
}

TEST(StatisticsOutput, ExpectedCollisionsFollowTheOccupancyEstimate) {
    SetUpSearch("", 14); // 2^14 entries counted
    const double s = 16384;
    EXPECT_EQ(ExpectedCollisions(0), 0u);
    for (const uint32_t k : { 100u, 1000u, 4000u, 16384u, 100000u }) {
        // k keys spread over s entries fill about s * (1 - e^(-k/s)) of them, and the rest
        // collide. For k = s = 16384 that is 16384 / e, about 6027.3, which the cast cuts to 6027.
        const double exact = k - s * (1 - std::exp(-double(k) / s));
        EXPECT_EQ(ExpectedCollisions(k), uint32_t(exact)) << k;
        // Few keys: close to k * k / (2 s).
        if (k <= 1000) {
            // For k = 1000 the short formula gives 30.5 and the function 29; the tolerance of 2.0
            // covers both the truncation and the omitted higher terms.
            EXPECT_NEAR(ExpectedCollisions(k), k * double(k) / (2 * s), 1.0 + k * 0.001);
        }
    }
}

TEST(SearchClock, WallClockAndElapsedTime) {
    const int64_t ms = NowMs();
    const double  s  = WallSeconds();
    EXPECT_NEAR(s * 1000, double(ms), 60000.0); // the same clock, read twice
    searchStartTime = WallSeconds();
    EXPECT_GE(ElapsedSeconds(), 0.0);
    // Every search leaves its hard deadline armed: this test sets both deadlines
    // itself, so that it does not depend on the searches run before it.
    const int64_t farAhead = NowMs() + 3600 * 1000;
    searchHardDeadline     = kNoHardLimit;
    searchDeadline         = NowMs() - 1;
    EXPECT_TRUE(DeadlineReached());
    searchDeadline = farAhead;
    EXPECT_FALSE(DeadlineReached());
    EXPECT_FALSE(HardLimitReached());
    searchHardDeadline = NowMs() - 1;
    EXPECT_TRUE(DeadlineReached());
    EXPECT_TRUE(HardLimitReached());
    searchHardDeadline = kNoHardLimit;
}

TEST(SearchClock, BudgetCommands) {
    struct TimeCase {
        int     timeAdjust;
        int32_t centiseconds;
        int32_t budget;
    } times[] = { { 70, 30000, 10000 }, { 0, 30000, 3000 }, { 60, 30000, 7500 }, { 60, 39, 0 },
        { 99, 2147483647, 2147483647 } };
    for (const TimeCase& t : times) {
        // No time per move of an earlier test is in force: it would hold the budget.
        ResetSettings();
        ResetTimeControl();
        settings.timeAdjust = t.timeAdjust;
        moveTimeBudget      = 1;
        ApplyTimeCommand(t.centiseconds);
        EXPECT_EQ(moveTimeBudget, t.budget) << t.timeAdjust << " " << t.centiseconds;
        EXPECT_EQ(engineClock, t.centiseconds);
    }
    struct StCase {
        int64_t ms;
        int32_t budget;
    } sts[] = { { 5000, 5000 }, { 0, 0 }, { 3000000000, 2147483647 }, { -3000000000, INT32_MIN } };
    for (const StCase& c : sts) {
        ApplyMoveTimeCommand(c.ms);
        EXPECT_EQ(moveTimeBudget, c.budget);
    }
    struct GoCase {
        int     received, perControl;
        int32_t before;
        int     countAfter;
        int32_t after;
    } gos[] = { { 10, 40, 1000, 5, 1050 }, { 0, 40, 1000, 0, 1000 }, { 1, 40, 0, 0, 80 },
        { 100, 2, 0, 50, -296 } };
    for (const GoCase& g : gos) {
        ResetSettings();
        settings.movesPerControl = g.perControl;
        receivedMoveCount        = g.received;
        moveTimeBudget           = g.before;
        ApplyGoCommand();
        EXPECT_EQ(receivedMoveCount, g.countAfter);
        EXPECT_EQ(moveTimeBudget, g.after);
    }
}

} // namespace
} // namespace quorvel::test
