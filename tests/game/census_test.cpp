// The material census: a table of positions (censused in order, as successive
// engine turns would) against the flags, bonuses and material values it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/settings.h"
#include "game/census.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "game/initialise.h"
#include "main/reset.h"
#include "position/board.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {
namespace {

// Member defaults describe what a full board should leave: every flag 0 except the bishop bonus. A
// row therefore names only what departs from that, and {} stands for the start position's result.
struct Flags {
    int whiteBare = 0, whitePawns = 0, blackBare = 0, blackPawns = 0;
    // The bishop bonus starts at 1 and shows in the values: with it a bishop is worth 365, without
    // it 325. Rows that expect .bishop = 0 must therefore list 325, or 405 becomes unreachable for
    // the pair.
    int doubled = 0, bishop = 1, bishopPair = 0, rook = 0;
    // In the table, futile and offered are set together. Insufficient needs both inputs at 1:
    // bishop against bare king with endgame 0, or with insufDraw 0, expects it to stay 0.
    int insufficient = 0, futile = 0, offered = 0;
};

// Expected entries of pieceValue after the last census, bonuses included, so a row states the
// final figure and not the setting it came from.
struct Values {
    int pawn, knight, bishop, rook, queen, king;
};

// One scenario: engine, endgame and insufDraw are inputs written before the first census, while
// flags and values describe only the state after the last one.
struct CensusRow {
    const char*              name;
    std::vector<std::string> fens; // censused one after the other
    // Goes into computerSide. The same two rooks against a queen give a rook value of 540 when the
    // engine is White and 500 when it is Black.
    uint8_t                  engine;
    int                      endgame;
    int                      insufDraw;
    Flags                    flags;
    Values                   values;
};

// The braces fill Flags by position, so this order must match the declaration order there;
// swapping two int members would compile and silently compare the wrong flags.
Flags CurrentFlags() {
    return { whiteBareKing, whiteOnlyPawns, blackBareKing, blackOnlyPawns, pawnValuesDoubled,
        settings.bishopBonus, bishopPairBonus, rookBonus, insufficientMaterial, futilePosition,
        drawOffered };
}

// Compares with the live variables, not with a stored copy, so it has to be called while the state
// under test is still in place. The checks are EXPECTs, so one run reports every differing flag.
void ExpectFlags(const Flags& want) {
    const Flags got = CurrentFlags();
    EXPECT_EQ(got.whiteBare, want.whiteBare) << "whiteBareKing";
    EXPECT_EQ(got.whitePawns, want.whitePawns) << "whiteOnlyPawns";
    EXPECT_EQ(got.blackBare, want.blackBare) << "blackBareKing";
    EXPECT_EQ(got.blackPawns, want.blackPawns) << "blackOnlyPawns";
    EXPECT_EQ(got.doubled, want.doubled) << "pawnValuesDoubled";
    EXPECT_EQ(got.bishop, want.bishop) << "bishopBonus";
    EXPECT_EQ(got.bishopPair, want.bishopPair) << "bishopPairBonus";
    EXPECT_EQ(got.rook, want.rook) << "rookBonus";
    EXPECT_EQ(got.insufficient, want.insufficient) << "insufficientMaterial";
    EXPECT_EQ(got.futile, want.futile) << "futilePosition";
    EXPECT_EQ(got.offered, want.offered) << "drawOffered";
}

// Both colours of each kind hold the value, every other code 0.
void ExpectPieceValues(const Values& v) {
    const std::pair<Piece, int> kinds[] = { { kPawn, v.pawn }, { kKnight, v.knight },
        { kBishop, v.bishop }, { kRook, v.rook }, { kQueen, v.queen }, { kKing, v.king } };
    // Walks the whole code range, not just the twelve real pieces, so a stray value written to an
    // unused code is caught too.
    for (int code = 0; code < kPieceCodeCount; ++code) {
        int want = 0;
        // Masking out the colour bit maps a white and a black piece to the same kind; a code that
        // matches no kind keeps the expected 0.
        for (const auto& [kind, value] : kinds)
            if ((code & ~kColourBit) == kind) want = value;
        EXPECT_EQ(pieceValue[code], want) << "piece code " << code;
    }
}

class CensusTest : public ::testing::Test {
protected:
    // Flags, settings and values are process-wide, so each test resets them before and after
    // itself; otherwise doubled pawns or a sticky flag would reach the next test. The capture
    // keeps any reset output off the test log.
    void SetUp() override { CaptureStdout(ResetEngineState); }
    void TearDown() override { CaptureStdout(ResetEngineState); }
};

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(CensusTest, PositionsGiveFlagsAndValues) {
    // Base values are 80, 325, 325, 500, 975 and 3200. The bishop bonus adds 40 (365), the pair
    // bonus brings it to 405, the rook bonus adds 40 (540), and doubling takes the pawn to 160.
    // Rows with several positions check history: three censuses with one pawn still give 160, not
    // 640, and after bare kings the start position keeps both bare flags and a bishop of 325.
    const CensusRow rows[] = {
        { "start position, engine Black", { kStart }, kBlack, 0, 0, {},
            { 80, 325, 365, 500, 975, 3200 } },
        { "start position, engine White", { kStart }, kWhite, 0, 0, {},
            { 80, 325, 365, 500, 975, 3200 } },
        { "king and pawn against king doubles the pawns", { "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1" },
            kBlack, 0, 0, { .whitePawns = 1, .blackBare = 1, .doubled = 1, .bishop = 0 },
            { 160, 325, 325, 500, 975, 3200 } },
        { "the last pawn doubles only once",
            { "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/4P3/8/4K3 b - - 0 1",
                "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1" },
            kBlack, 0, 0, { .whitePawns = 1, .blackBare = 1, .doubled = 1, .bishop = 0 },
            { 160, 325, 325, 500, 975, 3200 } },
        { "rook against rook is futile", { "4k2r/8/8/8/8/8/8/R3K3 w - - 0 1" }, kBlack, 0, 0,
            { .bishop = 0, .futile = 1, .offered = 1 }, { 80, 325, 325, 500, 975, 3200 } },
        { "two knights against a bare king are futile", { "4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1" },
            kBlack, 0, 0, { .blackBare = 1, .bishop = 0, .futile = 1, .offered = 1 },
            { 80, 325, 325, 500, 975, 3200 } },
        { "White rook against Black bishop is futile", { "4kb2/8/8/8/8/8/8/R3K3 w - - 0 1" },
            kBlack, 0, 0, { .bishop = 0, .futile = 1, .offered = 1 },
            { 80, 325, 325, 500, 975, 3200 } },
        { "Black rook against White bishop is not", { "4kr2/8/8/8/8/8/8/B3K3 w - - 0 1" }, kBlack,
            0, 0, { .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "knight against knight is futile", { "4k1n1/8/8/8/8/8/8/1N2K3 w - - 0 1" }, kBlack, 0, 0,
            { .bishop = 0, .futile = 1, .offered = 1 }, { 80, 325, 325, 500, 975, 3200 } },
        { "two rooks against a bare king are not futile", { "4k3/8/8/8/8/8/8/R3K2R w - - 0 1" },
            kBlack, 0, 0, { .blackBare = 1, .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "a bare king against two bishops is not futile", { "2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1" },
            kBlack, 0, 0, { .whiteBare = 1 }, { 80, 325, 365, 500, 975, 3200 } },
        { "two knights of Black against a bare king are futile",
            { "1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1" }, kBlack, 0, 0,
            { .whiteBare = 1, .bishop = 0, .futile = 1, .offered = 1 },
            { 80, 325, 325, 500, 975, 3200 } },
        { "three units are not futile", { "4k2r/8/8/8/8/8/8/RR2K3 w - - 0 1" }, kBlack, 0, 0,
            { .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "bishop against bare king in the endgame", { "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1" }, kBlack,
            1, 1, { .blackBare = 1, .bishop = 0, .insufficient = 1 },
            { 80, 325, 325, 500, 975, 3200 } },
        { "knight against bare king in the endgame", { "4k3/8/8/8/8/8/8/2N1K3 w - - 0 1" }, kBlack,
            1, 1, { .blackBare = 1, .bishop = 0, .insufficient = 1 },
            { 80, 325, 325, 500, 975, 3200 } },
        { "bare kings in the endgame", { "4k3/8/8/8/8/8/8/4K3 w - - 0 1" }, kBlack, 1, 1,
            { .whiteBare = 1, .blackBare = 1, .bishop = 0, .insufficient = 1 },
            { 80, 325, 325, 500, 975, 3200 } },
        { "bishop against bare king before the endgame", { "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1" },
            kBlack, 0, 1, { .blackBare = 1, .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "bishop against bare king without the claim", { "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1" },
            kBlack, 1, 0, { .blackBare = 1, .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "rook against bare king is sufficient", { "4k3/8/8/8/8/8/8/2R1K3 w - - 0 1" }, kBlack, 1,
            1, { .blackBare = 1, .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "two rooks against a queen gain half a pawn", { "3qk3/8/8/8/8/8/8/R3K2R w - - 0 1" },
            kWhite, 0, 0, { .bishop = 0, .rook = 1 }, { 80, 325, 325, 540, 975, 3200 } },
        { "the rook bonus lapses with the second rook",
            { "3qk3/8/8/8/8/8/8/R3K2R w - - 0 1", "3qk3/8/8/8/8/8/8/R3K3 w - - 0 1" }, kWhite, 0, 0,
            { .bishop = 0, .rook = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "the bonus is for the engine's side only", { "3qk3/8/8/8/8/8/8/R3K2R w - - 0 1" }, kBlack,
            0, 0, { .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
        { "two rooks against more bishops", { "2b1kb2/8/8/8/8/8/8/R3K2R w - - 0 1" }, kWhite, 0, 0,
            { .bishop = 0, .rook = 1 }, { 80, 325, 325, 540, 975, 3200 } },
        { "two bishops against a queen gain a whole pawn", { "3qk3/8/8/8/8/8/8/2B1KB2 w - - 0 1" },
            kWhite, 0, 0, { .bishopPair = 1 }, { 80, 325, 405, 500, 975, 3200 } },
        { "the bishop bonus lapses and comes back against more rooks",
            { "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "r3k3/8/8/8/8/8/8/2B1KB2 w - - 0 1" }, kWhite, 0,
            0, { .blackBare = 1 }, { 80, 325, 365, 500, 975, 3200 } },
        { "the bishop bonus comes back against more knights",
            { "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "1n2k3/8/8/8/8/8/8/2B1KB2 w - - 0 1" }, kWhite, 0,
            0, { .blackBare = 1 }, { 80, 325, 365, 500, 975, 3200 } },
        { "lone-material flags stay set", { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", kStart }, kBlack, 0, 0,
            { .whiteBare = 1, .blackBare = 1, .bishop = 0 }, { 80, 325, 325, 500, 975, 3200 } },
    };
    for (const CensusRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh state per row keeps the rows independent of their order, since some flags stay
        // set once a census has raised them.
        CaptureStdout(ResetEngineState);
        CaptureStdout([] { SetUpPosition(); });
        // The inputs are written after the reset and the set-up, so that neither can overwrite
        // them.
        settings.useInsufDraw = row.insufDraw;
        endgameReached        = row.endgame;
        computerSide          = row.engine;
        // No reset between the positions: what one census leaves is the starting point of the
        // next, which is what the lapsing and returning bonuses depend on.
        for (const std::string& fen : row.fens) {
            std::string error;
            // A position that fails to load ends the whole test here, as a census of whatever was
            // left on the board would mean nothing.
            ASSERT_TRUE(LoadFen(fen, error)) << error;
            CaptureStdout(MaterialCensus);
        }
        ExpectFlags(row.flags);
        // The capture bonus must stay at 40 even in the rows where the pawn is doubled to 160.
        EXPECT_EQ(settings.captureBonus, 40);
        // Doubling has to reach both pawn settings, whichever phase the row is in.
        EXPECT_EQ(settings.pawnValue, row.flags.doubled ? 160 : 80);
        EXPECT_EQ(settings.pawnValueEndgame, row.flags.doubled ? 160 : 80);
        ExpectPieceValues(row.values);
        // The material totals follow the values the census has just set.
        EXPECT_TRUE(PositionIsConsistent(row.name, false));
    }
}

// Each piece takes its value from the setting of its phase, except the bishop
// (middle-game value in both) and the rook (endgame value in both).
TEST_F(CensusTest, ValuesComeFromTheSettingsOfThePhase) {
    struct Row {
        int    endgame;
        Values values;
    };
    // The source of each figure can be read off its number: the bishop stays 302 in both rows
    // although its endgame setting is 312, and the rook is 513 in both although its middle-game
    // setting is 503.
    const Row rows[] = {
        { 0, { 81, 301, 302, 513, 904, 3005 } },
        { 1, { 91, 311, 302, 513, 914, 3015 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.endgame);
        CaptureStdout(ResetEngineState);
        CaptureStdout([] { SetUpPosition(); });
        settings.pawnValue          = 81;
        settings.knightValue        = 301;
        settings.bishopValue        = 302;
        settings.rookValue          = 503;
        settings.queenValue         = 904;
        settings.kingValue          = 3005;
        settings.pawnValueEndgame   = 91;
        settings.knightValueEndgame = 311;
        settings.bishopValueEndgame = 312;
        settings.rookValueEndgame   = 513;
        settings.queenValueEndgame  = 914;
        settings.kingValueEndgame   = 3015;
        // With the bonus off, the expected 302 is the bare bishop setting.
        settings.bishopBonus        = 0;
        endgameReached              = row.endgame;
        // Called directly instead of through MaterialCensus, so that no doubling or bonus decision
        // mixes with the choice of settings.
        RebuildPieceValues();
        ExpectPieceValues(row.values);
    }
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// What a census leaves behind, copied field by field for the comparison.
struct Leftovers {
    Flags       flags;
    Settings    settings;
    uint16_t    values[kPieceCodeCount];
    int32_t     totals[kColourCount];
    // In the order white pawn, black pawn, king, white rook; index 0 is the one the test requires
    // to change.
    SourceTable tables[4];
};

Leftovers TakeLeftovers() {
    // The two arrays start zeroed because a built-in array cannot be initialised from another one;
    // the copies below fill them.
    Leftovers l { CurrentFlags(), settings, {}, {},
        { whitePawnTable, blackPawnTable, kingTable, whiteRookTable } };
    std::copy(std::begin(pieceValue), std::end(pieceValue), l.values);
    std::copy(std::begin(materialTotal), std::end(materialTotal), l.totals);
    return l;
}

// A census on a position that may never come (the one a ponder search looks at) is
// undone by putting the saved state back: flags, the doubled pawn values, the bonuses,
// the piece values with the material totals, and the engine's own tables, which the
// census divides in place.
TEST_F(CensusTest, SavedStateUndoesACensus) {
    CaptureStdout([] { SetUpPosition("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1"); });
    computerSide             = kWhite;
    // Both snapshots must precede the census: this one is the test's independent record, the next
    // is what the engine itself will restore from.
    const Leftovers   before = TakeLeftovers();
    const CensusState saved  = SaveCensusState();
    MaterialCensus();
    const Leftovers changed = TakeLeftovers();
    // These three ASSERTs keep the test from passing emptily: if the census changed nothing, a
    // restore that did nothing would look correct.
    ASSERT_EQ(changed.flags.doubled, 1); // the position does change what is compared
    ASSERT_NE(changed.tables[0], before.tables[0]);
    ASSERT_NE(changed.totals[kWhite], before.totals[kWhite]);
    RestoreCensusState(saved);
    const Leftovers after = TakeLeftovers();
    // The live flags are the restored ones at this point. This also covers settings.bishopBonus,
    // which is why it is missing from the settings compared below.
    ExpectFlags(before.flags);
    EXPECT_EQ(after.settings.pawnValue, before.settings.pawnValue);
    EXPECT_EQ(after.settings.pawnValueEndgame, before.settings.pawnValueEndgame);
    EXPECT_EQ(after.settings.captureBonus, before.settings.captureBonus);
    EXPECT_EQ(after.settings.depthCap, before.settings.depthCap);
    for (int code = 0; code < kPieceCodeCount; ++code)
        EXPECT_EQ(after.values[code], before.values[code]) << "piece code " << code;
    // Totals are checked for both colours, because putting back piece values without them would
    // leave material sums that no longer fit the board.
    for (int c = 0; c < kColourCount; ++c) EXPECT_EQ(after.totals[c], before.totals[c]);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(after.tables[t], before.tables[t]) << "table " << t;
}

} // namespace
} // namespace quorvel::test
