// The iterative-deepening driver: mates found at the expected iteration with their
// stop lines, lost positions, no legal move at the root, a spent budget, a timed search
// with a share of nothing, a negative depth limit, a pending move-now request and the
// lowered depth cap.
#include <cstring>
#include <regex>
#include <sstream>
#include <vector>

#include "search/ordering.h"
#include "search/root_order.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

// The depth column and value of every thinking line, in order.
struct ThinkingLine {
    int depth;
    int value;
};
std::vector<ThinkingLine> ThinkingLines(const std::string& output) {
    std::vector<ThinkingLine> lines;
    const std::regex          line(R"((^|\n)([ \d]\d) (-?\d+) \d+ \d+ )");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        lines.push_back({ std::stoi((*it)[2]), std::stoi((*it)[3]) });
    return lines;
}

// The order the driver starts from: the sorted root list with the table's move at
// the head, computed here from the same pieces before the search runs.
Move HeadOfOrderedList() {
    std::memset(historyTable, 0, sizeof historyTable);
    std::vector<Move> moves = LegalMoves();
    SortRootMoves(moves.data(), int(moves.size()));
    CaptureStdout([&] { FetchTableMove(moves.data(), int(moves.size())); });
    return moves.front();
}

struct MateCase {
    const char* name;
    const char* fen;
};

const MateCase kMates[] = {
    { "back rank, one move", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1" },
    { "rook and king, two moves", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1" },
    { "king hunt, three moves", "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1" },
};

TEST(ThinkMates, ShortestMateFoundAtItsIterationAndStops) {
    for (const MateCase& c : kMates) {
        SCOPED_TRACE(c.name);
        SetUpSearch(c.fen);
        const int plies = ShortestMate(5);
        ASSERT_GT(plies, 0) << "the position must hold a forced mate";
        settings.showThinking = 1;
        const ThinkResult r   = RunThink(plies + 3);
        EXPECT_EQ(r.score, 10000 - plies);
        // The chosen move mates in the remaining plies.
        MakeMove(r.move);
        EXPECT_TRUE(IsMatedWithin(plies - 1)) << Coordinates(r.move);
        UnmakeMove();
        // The search ends after the iteration that reaches the mate.
        const auto lines = ThinkingLines(r.output);
        ASSERT_FALSE(lines.empty()) << r.output;
        EXPECT_EQ(lines.back().depth, plies) << r.output;
        for (const ThinkingLine& l : lines) EXPECT_LE(l.depth, plies);
        EXPECT_EQ(LastLineOf(r.output), "--> Shortest mate found, stop searching") << r.output;
        EXPECT_EQ(CountLines(r.output, "--> Shortest mate found"), 1);
    }
}

TEST(ThinkMates, QuietWithoutThinkingOutputAndGoesOnInAnalysis) {
    const MateCase& c = kMates[1];
    SetUpSearch(c.fen);
    const int plies = ShortestMate(3);
    ASSERT_GT(plies, 0);
    // Thinking output off: same result, and only the empty line that the
    // piece-square preparation writes.
    const ThinkResult quiet = RunThink(plies + 3);
    EXPECT_EQ(quiet.score, 10000 - plies);
    EXPECT_EQ(quiet.output, "\n");
    // Analysis of an edited position: no stop, and the lines after the mate was
    // found carry the remark.
    settings.showThinking = 1;
    analyzeMode           = 1;
    positionEdited        = 1;
    const ThinkResult a   = RunThink(plies + 2);
    EXPECT_EQ(a.score, 10000 - plies);
    EXPECT_EQ(CountLines(a.output, "--> Shortest mate found, stop"), 0) << a.output;
    const auto lines = ThinkingLines(a.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().depth, plies + 2) << a.output;
    std::istringstream in(a.output);
    for (std::string line; std::getline(in, line);) {
        const auto parsed = ThinkingLines(line);
        if (parsed.empty()) continue;
        const bool remark = line.find(" (--> Shortest mate found!)") != std::string::npos;
        // The first root move's line of an iteration is printed before the mate of
        // that iteration is recognised.
        EXPECT_EQ(remark, parsed[0].depth > plies) << line;
    }
}

TEST(ThinkMates, BeingMatedScoresLostAndStops) {
    const char* fens[] = { "k7/8/1K6/8/8/8/8/7R b - - 0 1", "3k4/8/3K4/8/8/8/8/R7 b - - 0 1" };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        SetUpSearch(fen);
        const int plies = ShortestMated(4);
        ASSERT_GT(plies, 0);
        settings.showThinking = 1;
        const ThinkResult r   = RunThink(plies + 3);
        EXPECT_LE(r.score, -9900);
        EXPECT_EQ(r.score, plies - 10000);
        EXPECT_EQ(LastLineOf(r.output), "--> Best value loses, stop searching") << r.output;
        EXPECT_NE(r.move.from, kNoSquare);
        // In analysis the lost score does not end the search.
        analyzeMode         = 1;
        const ThinkResult a = RunThink(plies + 2);
        EXPECT_EQ(CountLines(a.output, "--> Best value loses"), 0) << a.output;
        EXPECT_EQ(ThinkingLines(a.output).back().depth, plies + 2);
    }
}

// With no legal move at the root (mate or stalemate) nothing is searched and Think
// says so; announcing the game's end is game control's.
TEST(ThinkRoot, NoLegalMoveIsToldAndLeavesNoRequestStanding) {
    const char* fens[] = { "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1" };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        SetUpSearch(fen);
        settings.showThinking   = 1;
        settings.showHashStats  = 1;
        computerSide            = kWhite;
        stopSearch              = 1; // as an earlier search left it
        const uint16_t    lists = moveListCount;
        const uint16_t    paths = pathMoveCount;
        const ThinkResult r     = RunThink(6, 321);
        EXPECT_EQ(r.output, "[0 positions remaining in transposition table]\n\n");
        EXPECT_FALSE(r.searched);
        EXPECT_EQ(r.move.from, kNoSquare);
        EXPECT_EQ(r.score, 321);
        EXPECT_EQ(moveListCount, lists);
        EXPECT_EQ(pathMoveCount, paths);
        // The next search, without anything in between, runs all its iterations.
        std::string error;
        ASSERT_TRUE(LoadFen("7k/8/5K2/8/8/8/8/6R1 w - - 0 1", error)) << error;
        settings.showHashStats = 0;
        const ThinkResult next = RunThink(2);
        EXPECT_EQ(ThinkingLines(next.output).back().depth, 2) << next.output;
    }
}

TEST(ThinkRoot, SpentBudgetReturnsTheHeadWithoutSearching) {
    const char* fens[] = { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8" };
    for (const int32_t budget : { 0, -50 }) {
        for (const char* fen : fens) {
            SCOPED_TRACE(fen);
            SetUpSearch(fen);
            settings.showThinking  = 1;
            settings.showHashStats = 1;
            moveTimeBudget         = budget;
            const Move        head = HeadOfOrderedList();
            const ThinkResult r    = RunThink(10, 77);
            EXPECT_EQ(r.score, 0);
            EXPECT_EQ(Coordinates(r.move), Coordinates(head));
            EXPECT_TRUE(ThinkingLines(r.output).empty()) << r.output;
            EXPECT_NE(
                r.output.find("\n1 nodes (int:1, leaf:0, quies:0), 0 n/s\n"), std::string::npos)
                << r.output;
            EXPECT_EQ(stats.nodes, 1u);
        }
    }
}

// A search that the clock or a time per move gave time completes its first iteration
// whatever its share came to (0 from the integer division, or less after go): the
// mate in one is found, where the ordered list's head is not it.
TEST(ThinkRoot, TimedSearchCompletesTheFirstIterationWhateverItsShare) {
    struct Row {
        const char* name;
        int32_t     centiseconds;
        int         received; // moves counted before go, which takes 6 ms for every two
    } rows[] = { { "share 0", 99, 0 }, { "share below 0 after go", 99, 41 },
        { "a clock of 10 ms", 1, 0 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpSearch("6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1");
        settings.showThinking = 1;
        settings.timeAdjust   = 0;
        ASSERT_NE(Coordinates(HeadOfOrderedList()), "e1e8");
        ApplyTimeCommand(row.centiseconds);
        receivedMoveCount = row.received;
        ApplyGoCommand();
        ASSERT_LE(moveTimeBudget, 0);
        const ThinkResult r     = RunThink(40);
        const auto        lines = ThinkingLines(r.output);
        ASSERT_FALSE(lines.empty()) << r.output;
        EXPECT_EQ(lines.back().depth, 1) << r.output;
        EXPECT_EQ(Coordinates(r.move), "e1e8");
        EXPECT_EQ(r.score, kMateScore - 1);
    }
}

// A stop at the head of an iteration keeps the finished iteration's result: the
// score belongs to the move at the head, not to whichever root move came last.
TEST(ThinkRoot, StopAtAnIterationHeadKeepsTheFinishedIterationScore) {
    const char* fens[] = { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8" };
    for (const char* fen : fens) {
        for (const int finished : { 1, 2 }) {
            SCOPED_TRACE(std::string(fen) + " after iteration " + std::to_string(finished));
            SetUpSearch(fen);
            const ThinkResult done  = RunThink(finished);
            const uint32_t    nodes = stats.nodes;
            // The same search again, with a node budget that runs out exactly when the
            // next iteration counts its root.
            SetUpSearch(fen);
            settings.showThinking = 1;
            nodeLimit             = nodes + 1;
            const ThinkResult r   = RunThink(finished + 3);
            nodeLimit             = kNoNodeLimit;
            EXPECT_EQ(ThinkingLines(r.output).back().depth, finished) << r.output;
            EXPECT_EQ(Coordinates(r.move), Coordinates(done.move));
            EXPECT_EQ(r.score, done.score);
        }
    }
}

TEST(ThinkRoot, NegativeDepthLimitStoresTheHeadWithoutSearching) {
    SetUpSearch("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8");
    settings.showThinking  = 1;
    const Move        head = HeadOfOrderedList();
    const ThinkResult r    = RunThink(-3, 77);
    EXPECT_EQ(r.score, 77);
    EXPECT_EQ(Coordinates(r.move), Coordinates(head));
    EXPECT_EQ(r.output, "\n");
    EXPECT_EQ(stats.nodes, 0u);
    ProbeResult tt;
    ASSERT_TRUE(ProbeTable(keyHistory[pathLength], tt));
    EXPECT_EQ(tt.depth, 0);
    EXPECT_EQ(tt.flag, kBoundExact);
    EXPECT_EQ(tt.value, 77);
    EXPECT_EQ(Coordinates(tt.move), Coordinates(head));
}

TEST(ThinkRoot, DepthZeroRunsOnlyTheQuiescenceSearch) {
    SetUpSearch("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    settings.showThinking  = 1;
    const uint16_t    path = pathMoveCount;
    const ThinkResult r    = RunThink(0, 44);
    EXPECT_EQ(r.move.from, kNoSquare);
    EXPECT_EQ(r.score, 44);
    EXPECT_EQ(r.output, "\n");
    EXPECT_GT(stats.quiesNodes, 0u);
    EXPECT_EQ(pathMoveCount, path);
}

TEST(ThinkRoot, LongGameClampsTheRootPly) {
    for (const int plies : { 452, 456 }) {
        SCOPED_TRACE(plies);
        SetUpSearch("");
        const char* cycle[] = { "g1f3", "g8f6", "f3g1", "f6g8" };
        for (int i = 0; i < plies; ++i) MakeMove(FindMove(cycle[i % 4]));
        ASSERT_EQ(pathLength, plies);
        const auto r = RunThink(2);
        EXPECT_EQ(CountLines(r.output, "Warning: startPly too big!"), plies > 455 ? 1 : 0);
        EXPECT_EQ(startPly, plies > 455 ? 455 : plies);
        EXPECT_NE(r.move.from, kNoSquare);
    }
}

// The rook mates with the hundredth half-move since the last capture or pawn move,
// as it does a few half-moves earlier: the mate ends the game before the count.
TEST(ThinkRoot, MatesWithTheMoveThatCompletesTheFiftyMoveCount) {
    const char* const shuffle[] = { "b1c3", "e1e2", "c3b1", "e2e1" };
    for (const int halfMoves : { 95, 99 }) {
        SCOPED_TRACE(halfMoves);
        SetUpSearch("7k/8/6K1/8/8/8/8/1n2R3 b - - 0 1");
        for (int i = 0; i < halfMoves; ++i) MakeMove(FindMove(shuffle[i % 4]));
        const ThinkResult r = RunThink(3);
        EXPECT_EQ(Coordinates(r.move), "e2e8");
        EXPECT_EQ(r.score, kMateScore - 1);
    }
}

TEST(ThinkRoot, LoneKingLowersTheDepthCapForGood) {
    SetUpSearch("8/8/8/4k3/8/8/3p4/K7 w - - 0 1");
    settings.showThinking = 1;
    whiteBareKing         = 1;
    const ThinkResult r   = RunThink(14);
    EXPECT_EQ(ThinkingLines(r.output).back().depth, 10) << r.output;
    EXPECT_EQ(settings.depthCap, 10);
    // Later searches stay capped, whatever the material.
    whiteBareKing = 0;
    std::string error;
    ASSERT_TRUE(LoadFen("8/8/8/4k3/8/8/3p4/KR6 w - - 0 1", error)) << error;
    const ThinkResult later = RunThink(14);
    EXPECT_EQ(ThinkingLines(later.output).back().depth, 10) << later.output;
}

} // namespace
} // namespace quorvel::test
