// The quiescence search: stand pat, no captures, evasions in check, its value
// against a plain capture minimax, and the variation slot it is given.
#include <algorithm>
#include <vector>

#include "movegen/generate.h"
#include "search/quiesce.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

constexpr int16_t kFull = 16000;

// Plain capture minimax: the stand-pat value or the best capture (every evasion in
// check), with no window at all.
int16_t CaptureMinimax() {
    const int16_t     v     = StandPat(kNoTableResult, 0, 0, 0);
    Move*             list  = nullptr;
    const uint8_t     count = GenerateCaptures(list);
    std::vector<Move> moves(list, list + count);
    ReleaseMoveList(list);
    int16_t best = v;
    for (const Move& m : moves) {
        MakeMove(m);
        const int16_t s = int16_t(-CaptureMinimax());
        UnmakeMove();
        if (s > best) best = s;
    }
    return best;
}

struct QuiesceRun {
    int16_t  value = 0;
    uint32_t nodes = 0, interior = 0, leaves = 0, quies = 0, generated = 0;
};

QuiesceRun RunQuiesce(int16_t alpha, int16_t beta, PathMove** slot) {
    QuiesceRun     r;
    const uint32_t n0 = stats.nodes, i0 = stats.interiorNodes, l0 = stats.leafNodes,
                   q0 = stats.quiesNodes, g0 = generatorCalls;
    r.value     = Quiesce(alpha, beta, slot, kProbeRequest, 0, 0, 0);
    r.nodes     = stats.nodes - n0;
    r.interior  = stats.interiorNodes - i0;
    r.leaves    = stats.leafNodes - l0;
    r.quies     = stats.quiesNodes - q0;
    r.generated = generatorCalls - g0;
    return r;
}

const char* kPositions[] = {
    "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1",
    "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/2R3K1 w - - 0 20",
    // A capture sequence on one square.
    "4k3/8/2n5/4P3/3P1P2/5N2/8/3QK3 b - - 0 1",
    // In check: the queen must be blocked or the king must move.
    "4k3/8/8/8/8/8/3q4/4K2R w K - 0 1",
    // In check from a bishop, with a block or a king move.
    "4k3/8/8/8/1b6/8/2r5/3QK3 w - - 0 1",
    // In check from a knight that forks king and queen: every evasion loses.
    "4k2r/8/8/8/8/8/2n5/Q3K3 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

TEST(Quiesce, FullWindowEqualsPlainCaptureMinimax) {
    for (const char* fen : kPositions) {
        SCOPED_TRACE(fen);
        SetUpSearch(fen);
        transpo              = 0;
        const int16_t expect = CaptureMinimax();
        PathMove*     slot   = nullptr;
        const auto    r      = RunQuiesce(int16_t(-kFull), kFull, &slot);
        EXPECT_EQ(r.value, expect);
        // The variation starts with a move that reaches the value.
        if (slot != nullptr) {
            MakeMove(slot->move);
            EXPECT_EQ(-CaptureMinimax(), expect);
            UnmakeMove();
        } else {
            EXPECT_EQ(expect, StandPat(kNoTableResult, 0, 0, 0));
        }
        FreePath(slot);
    }
}

TEST(Quiesce, InCheckEverySearchedEvasionAndNoStandPat) {
    const char* fen = "4k2r/8/8/8/8/8/2n5/Q3K3 w - - 0 1";
    SetUpSearch(fen);
    transpo = 0;
    ASSERT_EQ(StandPat(kNoTableResult, 0, 0, 0), -kFull);
    Move*         list  = nullptr;
    const uint8_t count = GenerateCaptures(list);
    ReleaseMoveList(list);
    ASSERT_EQ(count, LegalMoves().size()) << "in check the capture generator gives all evasions";
    // Every evasion loses material: the result is the best of them, not a stand pat.
    int16_t best = int16_t(-kFull);
    for (const Move& m : LegalMoves()) {
        MakeMove(m);
        const int16_t s = int16_t(-CaptureMinimax());
        UnmakeMove();
        best = std::max(best, s);
    }
    PathMove*  slot = nullptr;
    const auto r    = RunQuiesce(int16_t(-kFull), kFull, &slot);
    EXPECT_EQ(r.value, best);
    // Below the material balance, which does not count in check.
    EXPECT_LT(r.value, int(materialTotal[kWhite]) - int(materialTotal[kBlack]) - 500);
    EXPECT_NE(slot, nullptr);
    FreePath(slot);
}

TEST(Quiesce, LeavesEmptyTheSlot) {
    struct Case {
        const char* name;
        const char* fen;
        int16_t     alpha, beta; // relative to the static value
        bool        generates;
    } cases[] = {
        { "stand pat at beta", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", -50, 0, false },
        { "stand pat above beta", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", -500, -400, false },
        { "no captures", "7k/8/8/8/8/8/PP6/K7 w - - 0 1", 10, 20, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpSearch(c.fen);
        transpo              = 0;
        const int16_t v      = StandPat(kNoTableResult, 0, 0, 0);
        PathMove*     slot   = NewPathMove(LegalMoves().front());
        slot->next           = NewPathMove(LegalMoves().back());
        const uint16_t paths = pathMoveCount;
        const auto     r     = RunQuiesce(int16_t(v + c.alpha), int16_t(v + c.beta), &slot);
        EXPECT_EQ(r.value, v);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(pathMoveCount, paths - 2);
        EXPECT_EQ(r.nodes, 1u);
        EXPECT_EQ(r.leaves, 1u);
        EXPECT_EQ(r.interior, 0u);
        EXPECT_EQ(r.quies, 0u);
        EXPECT_EQ(r.generated, c.generates ? 1u : 0u);
    }
}

// A capture child whose static score is below its beta generates its captures before
// its probe; when the table's bound then lifts its stand pat to beta, it ends there,
// and its early list neither stays held nor counts in the generator's statistics.
TEST(Quiesce, ATableCutAfterAnEarlyGenerationCountsNoGeneration) {
    SetUpSearch("4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1");
    const Move capture = FindMove("e4d5");
    struct Case {
        const char* name;
        bool        stored;
        uint32_t    generated;
    } cases[] = {
        { "no entry: the child generates (it has no captures)", false, 2 },
        { "a lower bound above the child's beta ends it first", true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureStdout([] { ClearTransTable(); });
        if (c.stored) {
            MakeMove(capture);
            StoreTable(keyHistory[pathLength], 1, kBoundLower, Move {}, 1000, 0, startPly);
            UnmakeMove();
        }
        const uint16_t lists = moveListCount;
        PathMove*      slot  = nullptr;
        const auto     r     = RunQuiesce(int16_t(-kFull), kFull, &slot);
        EXPECT_EQ(r.generated, c.generated);
        EXPECT_EQ(moveListCount, lists);
        FreePath(slot);
    }
}

TEST(Quiesce, VariationMoveIsTriedFirstWhateverItIs) {
    // A quiet variation move that is better than every capture stays in the slot.
    SetUpSearch("4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1");
    transpo = 0;
    // Without a variation the capture of the rook heads the line.
    PathMove*  slot  = nullptr;
    const auto plain = RunQuiesce(int16_t(-kFull), kFull, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Coordinates(slot->move), "e4d5");
    FreePath(slot);
    // A quiet variation move that loses to the capture is dropped from the slot.
    slot             = NewPathMove(FindMove("e1f1"));
    const auto tried = RunQuiesce(int16_t(-kFull), kFull, &slot);
    EXPECT_EQ(tried.value, plain.value);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Coordinates(slot->move), "e4d5");
    // Trying it cost the quiet move's own subtree on top of the plain search.
    EXPECT_GT(tried.nodes, plain.nodes);
    FreePath(slot);
    // A variation move that is also a capture is not searched a second time.
    slot            = NewPathMove(FindMove("e4d5"));
    const auto same = RunQuiesce(int16_t(-kFull), kFull, &slot);
    EXPECT_EQ(same.value, plain.value);
    EXPECT_EQ(same.nodes, plain.nodes);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Coordinates(slot->move), "e4d5");
    FreePath(slot);
}

} // namespace
} // namespace quorvel::test
