// The alpha-beta search node by node: values against a plain minimax, draws by
// repetition (also of game positions before the root) and by the fifty-move count,
// mate and stalemate below the root, the table's cut-offs and narrowing, the stored
// move, its diagnostics, the quiescence mark and the history reward.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "game/session.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

constexpr int16_t kFull = 16000;

// Plain minimax to the depth, with the quiescence search at the horizon and the
// draw rules of the engine; no pruning, no table.
int16_t Minimax(int depth) {
    if (DrawnByRule()) return 0;
    if (depth == 0) {
        PathMove*     slot = nullptr;
        const int16_t v    = Quiesce(int16_t(-kFull), kFull, &slot, kNoTableResult, 0, 0, 0);
        FreePath(slot);
        return v;
    }
    const auto moves = LegalMoves();
    if (moves.empty())
        return IsAttacked(kingSquare[sideToMove], Opponent(sideToMove))
            ? int16_t(int(pathLength) - int(startPly) - 10000)
            : int16_t(0);
    int16_t best = int16_t(-kFull);
    for (const Move& m : moves) {
        MakeMove(m);
        const int16_t v = int16_t(-Minimax(depth - 1));
        UnmakeMove();
        if (v > best) best = v;
    }
    return best;
}

// The root value: the best of the root moves, each searched to depth - 1.
int16_t RootMinimax(int depth) {
    int16_t best = int16_t(-kFull);
    for (const Move& m : LegalMoves()) {
        MakeMove(m);
        const int16_t v = int16_t(-Minimax(depth - 1));
        UnmakeMove();
        if (v > best) best = v;
    }
    return best;
}

struct SearchRun {
    int16_t     value = 0;
    uint32_t    nodes = 0, interior = 0, leaves = 0, generated = 0;
    std::string output;
};

// Runs Search on the current position with the slot given, counting what it did.
SearchRun RunSearch(int depth, int16_t alpha, int16_t beta, PathMove** slot) {
    SearchRun      r;
    const uint32_t n0 = stats.nodes, i0 = stats.interiorNodes, l0 = stats.leafNodes,
                   g0 = generatorCalls;
    stopSearch        = 0;
    r.output          = CaptureStdout([&] { r.value = Search(int8_t(depth), alpha, beta, slot); });
    r.nodes           = stats.nodes - n0;
    r.interior        = stats.interiorNodes - i0;
    r.leaves          = stats.leafNodes - l0;
    r.generated       = generatorCalls - g0;
    return r;
}

struct ValueCase {
    const char* fen;
    int         depth;
};

const ValueCase kValueCases[] = {
    { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1 },
    { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4 },
    { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2 },
    { "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2 },
    { "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/2R3K1 w - - 0 20", 3 },
    { "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3 },
    { "k7/8/1K6/8/8/8/8/7R b - - 0 1", 3 },
    // Positions from random playouts where the first root move fails low against the
    // aspiration window, or a later move fails high inside the tree: the re-searches
    // decide the value.
    { "n1n5/PPP5/8/3k4/8/6N1/7p/4KNb1 b - - 0 1", 3 },
    { "8/P1P1N3/1n6/4k3/8/6N1/7p/4KNb1 b - - 0 1", 3 },
    { "6B1/r7/3p4/KP6/3k4/2p5/8/8 w - - 0 1", 3 },
    { "8/2p5/3p4/KP5r/5k2/8/4P1P1/8 w - - 0 1", 3 },
};

// Without the table, iterative deepening with aspiration and null windows must give
// exactly the minimax value; so must one full-window search of the root.
TEST(SearchValues, DriverAndSearchEqualPlainMinimax) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.fen);
        SetUpSearch(c.fen);
        transpo              = 0;
        const int16_t expect = RootMinimax(c.depth);
        const auto    r      = RunThink(c.depth);
        EXPECT_EQ(r.score, expect);
        // The chosen move has that value.
        MakeMove(r.move);
        EXPECT_EQ(-Minimax(c.depth - 1), expect) << Coordinates(r.move);
        UnmakeMove();

        PathMove* slot = nullptr;
        EXPECT_EQ(RunSearch(c.depth, int16_t(-kFull), kFull, &slot).value, expect);
        FreePath(slot);
    }
}

// A null window around the true value tells above from below, fail-soft.
TEST(SearchValues, NullWindowsBoundTheValue) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.fen);
        SetUpSearch(c.fen);
        transpo = 0;
        // The full-window value, which the test above checks against minimax.
        const int16_t v = [&] {
            PathMove*  slot = nullptr;
            const auto r    = RunSearch(c.depth, int16_t(-kFull), kFull, &slot);
            FreePath(slot);
            return r.value;
        }();
        for (const int offset : { -30, -1, 0, 1, 30 }) {
            const int16_t a = int16_t(v + offset - 1), b = int16_t(v + offset);
            PathMove*     slot = nullptr;
            const int16_t got  = RunSearch(c.depth, a, b, &slot).value;
            FreePath(slot);
            if (v <= a)
                EXPECT_LE(got, a) << "window " << a << "," << b;
            else
                EXPECT_GE(got, b) << "window " << a << "," << b;
        }
    }
}

TEST(SearchDraws, RepetitionOfAGamePositionBeforeTheRootScoresZero) {
    // White's king can only shuffle between a1 and b1; Black is a rook and a bishop up.
    const char* fen = "7k/8/8/8/8/4b3/7r/K7 w - - 0 1";
    SetUpSearch(fen);
    const int16_t fresh = RunThink(4).score;
    EXPECT_LT(fresh, -500);
    // The same position after Kb1 Kg8 Ka1 Kh8: the only move repeats the position
    // after the first Kb1.
    SetUpSearch(fen);
    for (const char* m : { "a1b1", "h8g8", "b1a1", "g8h8" }) MakeMove(FindMove(m));
    ASSERT_EQ(LegalMoves().size(), 1u);
    const auto r = RunThink(4);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(Coordinates(r.move), "a1b1");
}

TEST(SearchDraws, RepeatedNodeIsALeafWithoutSearch) {
    SetUpSearch("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    // Back to the loaded position itself, the first of the game: the earliest ply
    // the repetition test may look at.
    for (const char* m : { "e5g4", "f6h5", "g4e5", "h5f6" }) MakeMove(FindMove(m));
    ASSERT_EQ(lastIrreversible[pathLength], 0);
    startPly        = pathLength;
    PathMove*  slot = nullptr;
    const auto r    = RunSearch(3, int16_t(-kFull), kFull, &slot);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.nodes, 1u);
    EXPECT_EQ(r.leaves, 1u);
    EXPECT_EQ(r.generated, 0u);
    EXPECT_EQ(slot, nullptr);
}

// Plays quiet piece moves (no capture, no pawn move) that never repeat a position,
// so that only the fifty-move count can draw; backtracks out of dead ends.
using KeySet = std::set<std::pair<uint32_t, uint32_t>>;
bool WalkQuietly(int plies, KeySet& seen) {
    if (plies == 0) return true;
    for (const Move& m : LegalMoves()) {
        if ((m.flags & (kFlagCapture | kFlagPromotion)) || (board[m.from] & kPawn)) continue;
        MakeMove(m);
        const std::pair<uint32_t, uint32_t> key { keyHistory[pathLength].hi,
            keyHistory[pathLength].lo };
        if (!seen.count(key) && !LegalMoves().empty()) {
            seen.insert(key);
            if (WalkQuietly(plies - 1, seen)) return true;
            seen.erase(key);
        }
        UnmakeMove();
    }
    return false;
}
bool WalkQuietly(int plies) {
    KeySet seen { { keyHistory[pathLength].hi, keyHistory[pathLength].lo } };
    return WalkQuietly(plies, seen);
}

// Whether the current position repeats one since the last irreversible move.
bool RepeatsEarlierPosition() {
    const int p = pathLength;
    for (int i = p - 2; i >= lastIrreversible[p]; i -= 2)
        if (keyHistory[i] == keyHistory[p]) return true;
    return false;
}

TEST(SearchDraws, FiftyMoveCountDrawsAtOneHundredHalfMoves) {
    const char* fen = "r3k3/8/8/8/8/8/8/R2QK3 w - - 0 1";
    for (const int halfMoves : { 99, 100 }) {
        SCOPED_TRACE(halfMoves);
        SetUpSearch(fen);
        ASSERT_TRUE(WalkQuietly(halfMoves - 1));
        startPly = pathLength;
        // One more quiet move that reaches a new position: only the count can draw.
        bool found = false;
        for (const Move& m : LegalMoves()) {
            if ((m.flags & kFlagCapture) || (board[m.from] & kPawn)) continue;
            MakeMove(m);
            if (!RepeatsEarlierPosition()) {
                found = true;
                break;
            }
            UnmakeMove();
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(pathLength - lastIrreversible[pathLength], halfMoves);
        PathMove*  slot = nullptr;
        const auto r    = RunSearch(2, int16_t(-kFull), kFull, &slot);
        if (halfMoves >= 100) {
            EXPECT_EQ(r.value, 0);
            EXPECT_EQ(r.nodes, 1u);
            EXPECT_EQ(r.leaves, 1u);
            EXPECT_EQ(slot, nullptr);
        } else {
            // Searched: its own moves reach the count (and score 0 there).
            EXPECT_GT(r.interior, 0u);
            EXPECT_GT(r.nodes, 1u);
            EXPECT_NE(slot, nullptr);
        }
        FreePath(slot);
    }
}

// A mate given with the move that completes the fifty-move count ends the game: the
// mated node scores as mated, a quiet node at the same count as a draw, and a node one
// half-move short finds the mate. The rook and the knight shuffle from the position;
// the last move of each row reaches a position not seen before.
TEST(SearchDraws, MateOnTheFiftyMoveCountIsAMate) {
    const char* const fen       = "7k/8/6K1/8/8/8/8/1n2R3 b - - 0 1";
    const char* const shuffle[] = { "b1c3", "e1e2", "c3b1", "e2e1" };
    struct Row {
        const char* name;
        int         shuffled; // half-moves before the last move
        const char* last;
        int16_t     value;
        bool        searched;
    };
    const Row rows[] = {
        { "mated on the hundredth half-move", 99, "e2e8", int16_t(-kMateScore), false },
        { "a quiet move at the same count", 99, "e2e3", 0, false },
        { "one short of the count, the mate is found", 98, "c3a2", int16_t(kMateScore - 1), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpSearch(fen);
        for (int i = 0; i < row.shuffled; ++i) MakeMove(FindMove(shuffle[i % 4]));
        MakeMove(FindMove(row.last));
        ASSERT_FALSE(RepeatsEarlierPosition());
        ASSERT_EQ(pathLength - lastIrreversible[pathLength], row.shuffled + 1);
        startPly        = pathLength;
        PathMove*  slot = nullptr;
        const auto r    = RunSearch(2, int16_t(-kFull), kFull, &slot);
        EXPECT_EQ(r.value, row.value);
        EXPECT_EQ(r.interior > 0, row.searched);
        if (!row.searched) {
            EXPECT_EQ(r.nodes, 1u);
            EXPECT_EQ(r.leaves, 1u);
        }
        FreePath(slot);
    }
}

TEST(SearchEnds, MateAndStalemateBelowTheRoot) {
    struct Case {
        const char*              fen;
        std::vector<const char*> moves;
        bool                     mate;
    } cases[] = {
        { "", { "f2f3", "e7e5", "g2g4", "d8h4" }, true },
        { "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", { "f1f7" }, false },
        { "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", { "f6g6", "h8g8", "g1a1", "g8h8", "a1a8" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SetUpSearch(c.fen);
        for (const char* m : c.moves) MakeMove(FindMove(m));
        startPly = uint16_t(pathLength - c.moves.size());
        ASSERT_TRUE(LegalMoves().empty());
        PathMove*  slot  = nullptr;
        const auto lists = moveListCount;
        const auto r     = RunSearch(3, int16_t(-kFull), kFull, &slot);
        EXPECT_EQ(r.value, c.mate ? int16_t(int(c.moves.size()) - 10000) : 0);
        EXPECT_EQ(r.nodes, 1u);
        EXPECT_EQ(r.leaves, 1u);
        EXPECT_EQ(r.interior, 0u);
        EXPECT_EQ(moveListCount, lists);
        // Nothing is stored for a node without moves.
        ProbeResult tt;
        EXPECT_FALSE(ProbeTable(keyHistory[pathLength], tt));
    }
}

// A position whose every child is a quiescence leaf: Black has a lone king far from
// everything, and no White move gives check.
const char* kLeafChildren = "7k/8/8/8/8/8/PP6/K7 w - - 0 1";

struct TableCase {
    const char* name;
    int         storedDepth;
    uint8_t     flag;
    int16_t     value;
    int16_t     alpha, beta;
    bool        cut;
};

TEST(SearchTable, StoredResultsEndOrNarrowTheNode) {
    const TableCase cases[] = {
        { "exact entry deep enough", 3, kBoundExact, 123, -kFull, kFull, true },
        { "exact entry too shallow", 1, kBoundExact, 123, -kFull, kFull, false },
        { "upper bound below the window", 2, kBoundUpper, -500, -100, 100, true },
        { "upper bound above the window", 2, kBoundUpper, 500, -100, 100, false },
        { "lower bound above the window", 2, kBoundLower, 700, -100, 100, true },
        { "lower bound below the window", 2, kBoundLower, -700, -100, 100, false },
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpSearch(kLeafChildren);
        const Move x = LegalMoves().back();
        StoreTable(keyHistory[pathLength], c.storedDepth, c.flag, x, c.value, 0, startPly);
        // The slot comes in with a variation of its own, which a cut-off drops.
        PathMove*  slot  = NewPathMove(LegalMoves().front());
        const auto paths = pathMoveCount;
        const auto r     = RunSearch(2, c.alpha, c.beta, &slot);
        ASSERT_NE(slot, nullptr);
        if (c.cut) {
            EXPECT_EQ(r.value, c.value);
            EXPECT_EQ(r.nodes, 1u);
            EXPECT_EQ(r.leaves, 1u);
            EXPECT_EQ(r.interior, 0u);
            EXPECT_EQ(r.generated, 0u);
            EXPECT_EQ(Coordinates(slot->move), Coordinates(x));
            EXPECT_EQ(slot->next, nullptr);
            EXPECT_EQ(pathMoveCount, paths);
        } else {
            EXPECT_GT(r.interior, 0u);
            EXPECT_GT(r.nodes, 1u);
        }
        FreePath(slot);
    }
}

TEST(SearchTable, NarrowedWindowDecidesTheStoredBound) {
    SetUpSearch(kLeafChildren);
    transpo            = 0;
    PathMove*     slot = nullptr;
    const int16_t v    = RunSearch(2, int16_t(-kFull), kFull, &slot).value;
    FreePath(slot);
    slot    = nullptr;
    transpo = 1;
    // An upper bound just below the true value narrows beta to it: the search then
    // fails high against the narrowed window and stores a lower bound.
    StoreTable(
        keyHistory[pathLength], 2, kBoundUpper, LegalMoves().front(), int16_t(v - 1), 0, startPly);
    const auto r = RunSearch(2, int16_t(-kFull), kFull, &slot);
    EXPECT_GE(r.value, v - 1);
    FreePath(slot);
    ProbeResult tt;
    ASSERT_TRUE(ProbeTable(keyHistory[pathLength], tt));
    EXPECT_EQ(tt.flag, kBoundLower);
    EXPECT_EQ(tt.depth, 2);
}

TEST(SearchTable, StoreCarriesTheBoundOfTheResult) {
    const char* fen = "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/2R3K1 w - - 0 20";
    SetUpSearch(fen);
    PathMove*     slot = nullptr;
    const int16_t v    = RunSearch(3, int16_t(-kFull), kFull, &slot).value;
    FreePath(slot);
    struct Case {
        int     low, high; // the window around the value
        uint8_t flag;
    } cases[] = { { -1, 1, kBoundExact }, { -1, 0, kBoundLower }, { 0, 1, kBoundUpper },
        { -200, -100, kBoundLower }, { 100, 200, kBoundUpper } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + "," + std::to_string(c.high));
        SetUpSearch(fen);
        slot = nullptr;
        RunSearch(3, int16_t(v + c.low), int16_t(v + c.high), &slot);
        FreePath(slot);
        ProbeResult tt;
        ASSERT_TRUE(ProbeTable(keyHistory[pathLength], tt));
        EXPECT_EQ(tt.flag, c.flag);
        EXPECT_EQ(tt.depth, 3);
        if (c.flag == kBoundExact) {
            EXPECT_EQ(tt.value, v);
        }
    }
}

// The value of each move of the leaf-children position: minus the child's balance.
std::vector<std::pair<Move, int16_t>> ChildValues() {
    std::vector<std::pair<Move, int16_t>> values;
    for (const Move& m : LegalMoves()) {
        MakeMove(m);
        values.push_back({ m, int16_t(-StandPat(kNoTableResult, 0, 0, 0)) });
        UnmakeMove();
    }
    return values;
}

TEST(SearchTable, StoredMoveIsSearchedFirstBeforeAnyGeneration) {
    SetUpSearch(kLeafChildren);
    // With beta far below every value the first move searched cuts off at once, so
    // the slot shows which move went first.
    PathMove*  slot = nullptr;
    const auto r0   = RunSearch(1, int16_t(-kFull), int16_t(-15000), &slot);
    ASSERT_NE(slot, nullptr);
    const std::string heapFirst = Coordinates(slot->move);
    EXPECT_EQ(r0.generated, 2u); // this node's moves and the child's captures
    FreePath(slot);
    for (const Move& x : LegalMoves()) {
        if (Coordinates(x) == heapFirst) continue;
        SCOPED_TRACE(Coordinates(x));
        SetUpSearch(kLeafChildren);
        StoreTable(keyHistory[pathLength], 0, kBoundExact, x, 0, 0, startPly);
        slot         = nullptr;
        const auto r = RunSearch(1, int16_t(-kFull), int16_t(-15000), &slot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(Coordinates(slot->move), Coordinates(x));
        EXPECT_EQ(r.nodes, 2u);
        EXPECT_EQ(r.generated, 1u); // only the child's captures
        FreePath(slot);
    }
}

TEST(SearchTable, StoredAndVariationMovesAreNotSearchedTwice) {
    SetUpSearch(kLeafChildren);
    auto values = ChildValues();
    std::sort(values.begin(), values.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    ASSERT_GT(values[0].second, values[1].second) << "the best move must be unique";
    const Move    best = values[0].first;
    const size_t  n    = values.size();
    const int16_t v    = values[0].second;
    struct Case {
        const char* name;
        bool        stored, variation;
    } cases[] = { { "stored move", true, false }, { "variation move", false, true },
        { "both, the same move", true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpSearch(kLeafChildren);
        if (c.stored) StoreTable(keyHistory[pathLength], 0, kBoundExact, best, 0, 0, startPly);
        PathMove* slot = c.variation ? NewPathMove(best) : nullptr;
        // The best move first, every other move fails low against it without a
        // re-search: one node for this one and one per move, each move once.
        const auto r = RunSearch(1, int16_t(-kFull), kFull, &slot);
        EXPECT_EQ(r.value, v);
        EXPECT_EQ(r.nodes, 1 + n);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(Coordinates(slot->move), Coordinates(best));
        FreePath(slot);
    }
}

TEST(SearchTable, IllegalStoredMoveIsReportedAndIgnored) {
    SetUpSearch(kLeafChildren);
    PathMove*  slot = nullptr;
    const auto base = RunSearch(2, int16_t(-kFull), kFull, &slot);
    FreePath(slot);
    // A move from an empty square: h3 to h4.
    Move bogus {};
    bogus.from = Square(kA1 + 7 + 2 * 16);
    bogus.to   = Square(bogus.from + 16);
    for (const int xboard : { 0, 1 }) {
        SCOPED_TRACE(xboard);
        SetUpSearch(kLeafChildren);
        xboardMode = xboard;
        StoreTable(keyHistory[pathLength], 5, kBoundExact, bogus, 999, 0, startPly);
        ProbeResult tt;
        ASSERT_TRUE(ProbeTable(keyHistory[pathLength], tt));
        char text[kMoveTextSize];
        FormatMoveText(tt.move, text);
        EXPECT_EQ(text[0], '#');
        const std::string prefix = xboard ? "# " : "";
        slot                     = nullptr;
        const auto r             = RunSearch(2, int16_t(-kFull), kFull, &slot);
        EXPECT_EQ(
            r.output.substr(0, r.output.find('\n') + 1), prefix + "Illegal move: " + text + "\n");
        EXPECT_EQ(r.output,
            prefix + "Illegal move: " + text + "\n" + prefix + "Error (Illegal move): " + text
                + "\n");
        EXPECT_EQ(stats.illegalTtMoves, 1u);
        // The probe counts as a miss: the same tree as without the entry.
        EXPECT_EQ(r.value, base.value);
        EXPECT_EQ(r.nodes, base.nodes);
        FreePath(slot);
    }
}

TEST(SearchTable, IllegalRootMoveCountedAtTheEndOfTheSearch) {
    for (const int xboard : { 0, 1 }) {
        SCOPED_TRACE(xboard);
        SetUpSearch(kLeafChildren);
        xboardMode = xboard;
        Move bogus {};
        bogus.from = Square(kA1 + 7 + 2 * 16);
        bogus.to   = Square(bogus.from + 16);
        StoreTable(keyHistory[pathLength], 1, kBoundExact, bogus, 0, 0, startPly);
        ProbeResult tt;
        ASSERT_TRUE(ProbeTable(keyHistory[pathLength], tt));
        char text[kMoveTextSize];
        FormatMoveText(tt.move, text);
        const std::string prefix = xboard ? "# " : "";
        const auto        r      = RunThink(2);
        EXPECT_NE(r.output.find(prefix + "Illegal move: " + text + "\n"), std::string::npos)
            << r.output;
        EXPECT_EQ(CountLines(r.output, prefix + "Illegal move: "), 1) << r.output;
        EXPECT_EQ(LastLineOf(r.output), prefix + "Error (illegal moves): 1") << r.output;
        if (!xboard) {
            EXPECT_EQ(CountLines(r.output, "# "), 0);
        }
    }
}

TEST(SearchVariation, QuiescenceLinesAreMarkedAndUnmarked) {
    // White to move wins a rook with a capture.
    SetUpSearch("4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1");
    transpo        = 0;
    PathMove* slot = nullptr;
    RunSearch(0, int16_t(-kFull), kFull, &slot);
    ASSERT_NE(slot, nullptr);
    char text[kMoveTextSize];
    FormatMoveText(slot->move, text);
    EXPECT_EQ(std::string(PathText(slot)), "." + std::string(text).substr(0, 6));
    // One ply deeper the mark goes again.
    RunSearch(1, int16_t(-kFull), kFull, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(PathText(slot)[0], '.');
    FormatMoveText(slot->move, text);
    EXPECT_EQ(std::string(PathText(slot)), std::string(text));
    FreePath(slot);
}

TEST(SearchHistory, BestQuietMoveIsRewardedByDepth) {
    struct Case {
        const char* fen;
        bool        capture;
    } cases[] = { { kLeafChildren, false }, { "7k/8/8/8/8/8/1p6/K7 w - - 0 1", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SetUpSearch(c.fen);
        std::memset(historyTable, 0, sizeof historyTable);
        PathMove* slot = nullptr;
        RunSearch(1, int16_t(-kFull), kFull, &slot);
        ASSERT_NE(slot, nullptr);
        const Move best = slot->move;
        EXPECT_EQ(bool(best.flags & kFlagCapture), c.capture);
        EXPECT_EQ(historyTable[sideToMove][best.from][best.to], c.capture ? 0 : 2);
        FreePath(slot);
    }
    // The reward is two to the power of the depth in 16 bits.
    struct Reward {
        uint16_t before;
        int      depth;
        uint16_t after;
    } rewards[] = { { 0, 3, 8 }, { 0, 15, 32768 }, { 5, 16, 5 }, { 65535, 1, 1 } };
    for (const Reward& w : rewards) {
        Move m {};
        m.from                             = kA1;
        m.to                               = Square(kA1 + 16);
        historyTable[kWhite][m.from][m.to] = w.before;
        RewardHistory(kWhite, m, w.depth);
        EXPECT_EQ(historyTable[kWhite][m.from][m.to], w.after) << w.depth;
    }
}

} // namespace
} // namespace quorvel::test
