// The stand-pat score of a capture-search node: the static evaluation (mate and
// stalemate, no stand-pat in check, the balance truncated to 16 bits) and the
// adjustments by a table result.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "eval/evaluate.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "position/board.h"
#include "position/move.h"
#include "position/pst.h"
#include "search/quiesce.h"
#include "search/stats.h"
#include "search/think.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Each test loads a position, calls StandPat directly with a table depth, value, flag and subtree
// node count, and checks the returned score or the counters. No search runs, so the globals
// StandPat depends on (startPly, pathLength, keepMethod, UseTtValue, the score tables) are set by
// hand, and the fixture prepares and frees the transposition table around every test.
class StandPatTest : public ::testing::Test {
protected:
    void SetUp() override {
        Load("");
        // Set before InitTransTable so that the table is built with 2^8 = 256 entries.
        settings.ttSizeBits = 8;
        CaptureStdout([] { InitTransTable(); });
        ResetSearchStats();
        startPly = 0;
    }
    void TearDown() override {
        FreeTransTable();
        startPly   = 0;
        UseTtValue = 1;
        RestoreSourceTables();
    }
    // Builds the working piece-square tables itself, because no search start does it here; they
    // are rebuilt from the source tables on every load, after the position is in place.
    static void Load(const std::string& fen) {
        CaptureStdout([&] {
            SetUpPosition(fen);
            RestoreSourceTables();
            BuildWorkingTables();
        });
    }
    // Moves the current position up to ply n of the stack, as if n moves led to it.
    static void PlaceAtPly(uint16_t n) {
        // The three copies read at the old pathLength, so it must change last. Plies between the
        // old one and n are left unfilled.
        keyHistory[n]   = keyHistory[pathLength];
        castleRights[n] = castleRights[pathLength];
        epSquare[n]     = epSquare[pathLength];
        pathLength      = n;
    }
};

TEST_F(StandPatTest, MateAtADistanceAndStalemate) {
    struct Case {
        const char* fen;
        uint16_t    ply, start;
        int16_t     expected;
    };
    // A mate scores (ply - start) - 10000, so ply 9 with start 4 gives -9995, the same as ply 5
    // with start 0. In the last row the only candidate move is d5xc6 en passant, which would
    // remove the c5 pawn and open the d6 bishop's diagonal to the king on a3; it is illegal, so
    // the position is stalemate.
    const Case cases[] = {
        { "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 5, 0, 5 - 10000 },
        { "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 9, 4, 5 - 10000 },
        { "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, 0, -10000 },
        { "6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", 3, 1, 2 - 10000 },
        { "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5, 0, 0 },
        { "1r5k/8/3b4/2pP4/7r/K7/7r/8 w - c6 0 1", 2, 0, 0 },
    };
    for (const Case& c : cases) {
        Load(c.fen);
        PlaceAtPly(c.ply);
        startPly = c.start;
        // A table result never changes a mate or a stalemate.
        EXPECT_EQ(StandPat(kNoTableResult, 0, 0, 0), c.expected) << c.fen;
        EXPECT_EQ(StandPat(5, 1234, kBoundExact, 99), c.expected) << c.fen;
        pathLength = 0;
    }
}

// The rook on a1 gives check but the king can move. The score -16000 lies below even an immediate
// mate at -10000.
TEST_F(StandPatTest, InCheckWithAMoveHasNoStandPat) {
    Load("4k3/8/8/8/8/8/8/r3K2R w - - 0 1");
    // This is the method that credits stored nodes, so the 777 would show in the counters if the
    // check were handled after the crediting.
    keepMethod = kKeepBigAll;
    for (const uint8_t flag : { kBoundExact, kBoundUpper, kBoundLower })
        EXPECT_EQ(StandPat(3, 500, flag, 777), -16000);
    EXPECT_EQ(StandPat(kNoTableResult, 0, 0, 0), -16000);
    EXPECT_EQ(stats.nodes, 0u);
    EXPECT_EQ(stats.creditedNodes, 0u);
}

TEST_F(StandPatTest, BalanceAndTableResults) {
    // White a knight up; the balance is the same for either side with the sign turned.
    Load("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
    const int16_t white = StandPat(kNoTableResult, 0, 0, 0);
    EXPECT_EQ(white,
        int16_t(materialTotal[kWhite] + positionalScore[kWhite] - materialTotal[kBlack]
            - positionalScore[kBlack]));
    // Keeps the sign comparison below from passing trivially with a balance of zero.
    EXPECT_GT(white, 300);
    Load("4k3/8/8/8/8/8/8/1N2K3 b - - 0 1");
    EXPECT_EQ(StandPat(kNoTableResult, 0, 0, 0), -white);
    Load("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");

    struct Case {
        int8_t  depth;
        int16_t value;
        uint8_t flag;
        int     useValue;
        int16_t expected;
    };
    const int16_t v       = white;
    // A lower bound can only raise the balance and an upper bound only lower it, while an exact
    // value replaces it. Depth 0 already counts as a result; kNoTableResult or a cleared
    // UseTtValue leaves v.
    const Case    cases[] = {
           { 0, int16_t(v + 50), kBoundLower, 1, int16_t(v + 50) },
           { 0, int16_t(v - 50), kBoundLower, 1, v },
           { 4, int16_t(v + 50), kBoundUpper, 1, v },
           { 4, int16_t(v - 50), kBoundUpper, 1, int16_t(v - 50) },
           { 31, -700, kBoundExact, 1, -700 },
           { 1, 9990, kBoundExact, 1, 9990 },
           { 0, int16_t(v + 50), kBoundLower, 0, v },
           { 4, int16_t(v - 50), kBoundUpper, 0, v },
           { 31, -700, kBoundExact, 0, v },
           { kNoTableResult, -700, kBoundExact, 1, v },
    };
    for (const Case& c : cases) {
        UseTtValue = c.useValue;
        EXPECT_EQ(StandPat(c.depth, c.value, c.flag, 0), c.expected)
            << int(c.depth) << " " << c.value << " flag " << int(c.flag) << " use " << c.useValue;
    }
    UseTtValue = 1;
}

TEST_F(StandPatTest, BigAllCreditsTheStoredSubtree) {
    Load("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
    struct Case {
        KeepMethod method;
        int        useValue;
        int8_t     depth;
        uint32_t   credited;
    };
    // Credit needs kKeepBigAll, UseTtValue and a table result; the depth of that result does not
    // matter.
    const Case cases[] = {
        { kKeepBigAll, 1, 3, 1234 },
        { kKeepBigAll, 1, 0, 1234 },
        { kKeepBigAll, 0, 3, 0 },
        { kKeepBigAll, 1, kNoTableResult, 0 },
        { kKeepBig1, 1, 3, 0 },
        { kKeepDeep, 1, 3, 0 },
    };
    for (const Case& c : cases) {
        ResetSearchStats();
        // Starting from 10 shows that the credit is added, not assigned: 10 + 1234 = 1244. It must
        // follow the reset.
        stats.nodes = 10;
        keepMethod  = c.method;
        UseTtValue  = c.useValue;
        StandPat(c.depth, 0, kBoundUpper, 1234);
        EXPECT_EQ(stats.nodes, 10 + c.credited) << int(c.method) << " " << int(c.depth);
        EXPECT_EQ(stats.creditedNodes, c.credited) << int(c.method) << " " << int(c.depth);
    }
    UseTtValue = 1;
}

TEST_F(StandPatTest, BalanceIsTruncatedBeforeTheTableResult) {
    Load("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
    materialTotal[kWhite]   = materialTotal[kBlack] + 40000;
    positionalScore[kWhite] = positionalScore[kBlack] = 0;
    // 40000 does not fit 16 bits and becomes -25536. The bound 100 therefore lies above the
    // balance, so the lower bound applies and the upper bound does not; compared with an
    // untruncated 40000, both would go the other way.
    const int16_t wrapped                             = int16_t(40000 - 65536);
    struct Case {
        int8_t  depth;
        int16_t value;
        uint8_t flag;
        int16_t expected;
    };
    const Case cases[] = {
        { kNoTableResult, 0, 0, wrapped },
        { 2, 100, kBoundLower, 100 },
        { 2, 100, kBoundUpper, wrapped },
    };
    for (const Case& c : cases) EXPECT_EQ(StandPat(c.depth, c.value, c.flag, 0), c.expected);
}

TEST_F(StandPatTest, ProbeRequestReadsTheTable) {
    Load("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
    const int16_t balance = StandPat(kNoTableResult, 0, 0, 0);
    // Clears the counters after the baseline call, so the reads below come from probe requests
    // alone.
    ResetSearchStats();
    EXPECT_EQ(StandPat(kProbeRequest, 0, 0, 0), balance); // nothing stored yet
    EXPECT_EQ(tableStats.reads, 1u);
    const Move none {};
    // Stored under the current position's key, which the next probe looks up; being exact, 321
    // replaces the balance.
    StoreTable(keyHistory[pathLength], 2, kBoundExact, none, 321, 50, 0);
    EXPECT_EQ(StandPat(kProbeRequest, 0, 0, 0), 321);
    EXPECT_EQ(tableStats.reads, 2u);
    EXPECT_EQ(tableStats.hits, 1u);
    // With transpo off the request does not touch the table: the entry is still stored, yet the
    // balance returns and reads stays at 2.
    transpo = 0;
    EXPECT_EQ(StandPat(kProbeRequest, 0, 0, 0), balance);
    EXPECT_EQ(tableStats.reads, 2u);
    // TearDown does not restore this switch.
    transpo = 1;
}

} // namespace
} // namespace quorvel::test
