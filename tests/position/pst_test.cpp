// Piece-square tables: the transcription of the fourteen source tables, the working
// tables built from them and the in-place scaling of the engine's own tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine_turn.h"
#include "game/fen.h"
#include "game/move_input.h"
#include "position/board.h"
#include "position/pst.h"
#include "position/square_names.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {
namespace {

// Checks the piece-square tables from the source values to the tables that move making reads. The
// source tables are globals that ScaleOwnTables divides in place, picking them by computerSide,
// endgameReached and longCastleFlag. BuildWorkingTables derives the working tables under the last
// two switches, and GetEvalTable and evalTableByCode hand them out. Since all of this state is
// shared, the fixture puts the source tables and both switches back before and after each test,
// and the tests compare live tables with the copy that PristineSourceTable returns.
class PstTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The set-up runs before the restore because placing a piece can divide the engine's own
        // source tables, as the last test here shows. In the other order a test could start from
        // tables already scaled.
        CaptureStdout([] { SetUpPosition(); });
        RestoreSourceTables();
        endgameReached = 0;
        longCastleFlag = 0;
    }
    void TearDown() override {
        RestoreSourceTables();
        endgameReached = 0;
        longCastleFlag = 0;
        // Several tests change the engine's side, one of them to a value that is neither colour,
        // and SetUp does not assign it directly, so it is put back here.
        computerSide   = kBlack;
    }
};

// Ties a live table to its name, so that ScaleCase can list tables as text and a failure can say
// which table is wrong.
struct NamedTable {
    const char*  name;
    SourceTable* table;
};

// The order matters: the transcription test walks its own rows in parallel with this list and
// stops if a pointer differs. The entries point at the live globals, so a list built once still
// shows every later scaling or restore.
const std::vector<NamedTable>& AllTables() {
    static const std::vector<NamedTable> tables = {
        { "whitePawnEndgameTable", &whitePawnEndgameTable },
        { "blackPawnEndgameTable", &blackPawnEndgameTable },
        { "knightTable", &knightTable },
        { "whiteBishopTable", &whiteBishopTable },
        { "blackBishopTable", &blackBishopTable },
        { "whiteRookTable", &whiteRookTable },
        { "blackRookTable", &blackRookTable },
        { "whiteQueenTable", &whiteQueenTable },
        { "blackQueenTable", &blackQueenTable },
        { "kingTable", &kingTable },
        { "whitePawnLongCastleTable", &whitePawnLongCastleTable },
        { "blackPawnLongCastleTable", &blackPawnLongCastleTable },
        { "whitePawnTable", &whitePawnTable },
        { "blackPawnTable", &blackPawnTable },
    };
    return tables;
}

// Values read off the printed tables (rank 8 is the first row, the a-file the first
// column); squares chosen where a flipped rank or file would show.
struct Transcribed {
    SourceTable*                             table;
    // Square name and expected entry, looked up through Sq, so "c6" reads file 3, rank 6.
    std::vector<std::pair<const char*, int>> values;
};

TEST_F(PstTest, SourceTablesMatchThePrintedTables) {
    const std::vector<Transcribed> cases = {
        { &whitePawnEndgameTable,
            { { "a1", 45 }, { "h7", 0 }, { "c6", 20 }, { "e3", 35 }, { "b2", 40 }, { "h5", 25 } } },
        { &blackPawnEndgameTable,
            { { "a7", 50 }, { "h1", 20 }, { "d6", 45 }, { "e2", 25 }, { "g4", 35 }, { "a8", 0 } } },
        { &knightTable,
            { { "a7", -16 }, { "f5", 7 }, { "f4", 6 }, { "f3", 5 }, { "b1", -3 }, { "h2", -8 },
                { "d1", 3 }, { "c6", 3 } } },
        { &whiteBishopTable,
            { { "a7", 13 }, { "g4", 14 }, { "b4", 13 }, { "b1", 12 }, { "d1", 9 }, { "h6", 11 } } },
        { &blackBishopTable,
            { { "d7", 4 }, { "g3", 14 }, { "b3", 13 }, { "a1", 11 }, { "b6", 12 }, { "c5", 11 } } },
        { &whiteRookTable,
            { { "a1", 8 }, { "d1", 30 }, { "b4", 1 }, { "c2", 2 }, { "g3", 1 }, { "a5", 30 },
                { "h4", 0 } } },
        { &blackRookTable,
            { { "a7", 0 }, { "d7", 30 }, { "a6", 8 }, { "h1", 30 }, { "c5", 2 }, { "g2", 30 } } },
        { &whiteQueenTable,
            { { "c5", 16 }, { "f5", 7 }, { "c4", 16 }, { "f4", 8 }, { "d3", 9 }, { "a1", 8 },
                { "a7", 5 } } },
        { &blackQueenTable,
            { { "c3", 16 }, { "f3", 8 }, { "c2", 16 }, { "d7", 3 }, { "a6", 8 }, { "h1", 5 } } },
        { &kingTable,
            { { "d5", 160 }, { "a7", 10 }, { "b2", 70 }, { "e1", 110 }, { "h3", 20 },
                { "c6", 80 } } },
        { &whitePawnLongCastleTable,
            { { "a5", -10 }, { "b5", -20 }, { "h6", 0 }, { "g6", 16 }, { "f6", 0 }, { "c4", -5 },
                { "f1", 30 }, { "d2", 16 } } },
        { &blackPawnLongCastleTable,
            { { "a2", -10 }, { "g2", 16 }, { "f2", 17 }, { "h2", 17 }, { "d1", 6 }, { "g1", 0 },
                { "h1", 16 }, { "f6", 30 } } },
        { &whitePawnTable,
            { { "b6", 0 }, { "a6", 16 }, { "d6", 6 }, { "f5", -10 }, { "e5", 12 }, { "c2", 20 },
                { "b2", 28 }, { "a1", 30 }, { "f4", -5 } } },
        { &blackPawnTable,
            { { "b1", 0 }, { "c1", 16 }, { "d1", 6 }, { "f2", -10 }, { "a2", 17 }, { "b2", 16 },
                { "a6", 30 }, { "f3", -5 } } },
    };
    // Equal sizes make the index into AllTables valid below and show that no table was left out of
    // the transcription.
    ASSERT_EQ(cases.size(), AllTables().size());
    for (size_t t = 0; t < cases.size(); ++t) {
        ASSERT_EQ(cases[t].table, AllTables()[t].table);
        const char* name = AllTables()[t].name;
        for (const auto& [square, value] : cases[t].values) {
            EXPECT_EQ((*cases[t].table)[Sq(square)], value) << name << " " << square;
            // The pristine copy is held to the same printed values, because the scaling tests take
            // it as their reference.
            EXPECT_EQ(PristineSourceTable(*cases[t].table)[Sq(square)], value) << name;
        }
        // Rank 8 is all zeros in every table.
        for (int file = 1; file <= 8; ++file)
            EXPECT_EQ((*cases[t].table)[MakeSquare(file, 8)], 0) << name << " file " << file;
    }
}

// One setting of the two switches and one square to read. The kind carries no colour bit; the test
// adds it from the colour field.
struct WorkingCase {
    int         endgame;
    int         longCastle;
    uint8_t     colour;
    Piece       kind;
    const char* square;
    int         expected;
};

// A pawn's expected value is its source entry plus a rank term. For White the term is 54 - 6 *
// rank before the endgame and 6 * rank in it; for Black it is the other way round. White on f5
// before the endgame gives -10 + 54 - 30 = 14, and White on e6 in the endgame gives 20 + 36 = 56.
// The row with both switches set expects the endgame pawn table, so the endgame takes precedence
// over the long castling.
TEST_F(PstTest, WorkingTablesFromTheSourceTablesAndPawnRanks) {
    const WorkingCase cases[] = {
        // Before the endgame: pawn tables plus the rank term.
        { 0, 0, kWhite, kPawn, "e2", 12 + 54 - 12 },
        { 0, 0, kWhite, kPawn, "e4", 12 + 30 },
        { 0, 0, kBlack, kPawn, "e7", 0 + 42 },
        { 0, 0, kBlack, kPawn, "e5", 12 + 30 },
        { 0, 0, kWhite, kPawn, "f5", -10 + 54 - 30 },
        // After a long castling the long-castle pawn tables are read.
        { 0, 1, kWhite, kPawn, "b5", -20 + 54 - 30 },
        { 0, 1, kBlack, kPawn, "a2", -10 + 12 },
        // In the endgame.
        { 1, 0, kWhite, kPawn, "e6", 20 + 36 },
        { 1, 0, kWhite, kPawn, "e7", 0 + 42 },
        { 1, 0, kBlack, kPawn, "e2", 25 + 54 - 12 },
        { 1, 1, kBlack, kPawn, "e2", 25 + 54 - 12 },
        // The other kinds do not depend on the switches.
        { 0, 0, kWhite, kKnight, "b1", -3 },
        { 1, 0, kBlack, kKnight, "b1", -3 },
        { 0, 0, kWhite, kBishop, "b1", 12 },
        { 0, 0, kBlack, kBishop, "b1", 14 },
        { 0, 0, kWhite, kRook, "a1", 8 },
        { 0, 0, kBlack, kRook, "a1", 30 },
        { 0, 0, kWhite, kQueen, "c4", 16 },
        { 0, 0, kBlack, kQueen, "c4", 8 },
        { 0, 0, kWhite, kKing, "d5", 160 },
        { 1, 0, kBlack, kKing, "d5", 160 },
    };
    for (const WorkingCase& c : cases) {
        endgameReached = c.endgame;
        longCastleFlag = c.longCastle;
        // The switches must be set before this call, since the build chooses the pawn tables and
        // the direction of the rank term from them.
        CaptureStdout([] { BuildWorkingTables(); });
        const int16_t* t = GetEvalTable(c.colour, Piece(c.kind | c.colour));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t[Sq(c.square)], c.expected)
            << "endgame " << c.endgame << " long " << c.longCastle << " colour " << int(c.colour)
            << " kind " << int(c.kind) << " " << c.square;
        // The board array has more slots than the 64 squares, and the slots between must stay zero
        // in every table read here.
        for (int sq = 0; sq < kSquareSlots; ++sq)
            if (!IsPlayingSquare(sq)) {
                ASSERT_EQ(t[sq], 0) << sq;
            }
    }
}

TEST_F(PstTest, GetEvalTableRefusesACodeWithoutKind) {
    const int16_t*    table = nullptr;
    const std::string out = CaptureStdout([&] { table = GetEvalTable(kWhite, Piece(kColourBit)); });
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(out, "ERROR: wrong piece 1 in GetEvalTable\n");
    // The colour argument selects the table, not the colour bit in the code: a knight code with
    // and without that bit gives the same address. Both checks compare pointers, not contents.
    EXPECT_EQ(GetEvalTable(kBlack, Piece(kKnight)), GetEvalTable(kBlack, Piece(kKnight | 1)));
    EXPECT_NE(GetEvalTable(kBlack, kRook), GetEvalTable(kWhite, kRook));
}

// The tables by colour and code that move making reads must choose as GetEvalTable does,
// also for codes with several kind bits or with the off-board bit, and hold zeros where
// it has no table.
TEST_F(PstTest, TablesByColourAndCodeChooseAsGetEvalTable) {
    // The codes run to twice kPieceCodeCount so that those with the off-board bit are tried too.
    // GetEvalTable gets the whole code, while the lookup masks it down to the array's range, and
    // both must still agree.
    for (uint8_t colour : { kBlack, kWhite })
        for (int code = 0; code < 2 * kPieceCodeCount; ++code) {
            const Piece    piece    = Piece(code);
            const int16_t* expected = nullptr;
            // The capture swallows the error line that GetEvalTable prints for a code without a
            // kind.
            CaptureStdout([&] { expected = GetEvalTable(colour, piece); });
            const int16_t* table = evalTableByCode[colour][piece & (kPieceCodeCount - 1)];
            if (expected != nullptr) {
                EXPECT_EQ(table, expected) << "colour " << int(colour) << " code " << code;
                continue;
            }
            // Where GetEvalTable returns null the array must still point to a table of zeros, so
            // that a reader can index it without a null check and add nothing.
            for (int sq = 0; sq < kSquareSlots; ++sq)
                ASSERT_EQ(table[sq], 0) << "code " << code << " square " << sq;
        }
}

TEST_F(PstTest, ComputePositionalScoresOnAnEmptyBoard) {
    positionalScore[kWhite] = positionalScore[kBlack] = 77;
    const std::string out                             = CaptureStdout([] {
        ClearBoard();
        // Set again after ClearBoard, so that the zeros found below can only come from
        // ComputePositionalScores.
        positionalScore[kWhite] = positionalScore[kBlack] = 77;
        ComputePositionalScores();
    });
    EXPECT_EQ(out, "\n\n"); // one line from ClearBoard, one from the call
    EXPECT_EQ(positionalScore[kWhite], 0);
    EXPECT_EQ(positionalScore[kBlack], 0);
}

struct ScaleCase {
    uint8_t                  side;
    int                      endgame;
    int                      longCastle;
    // Names as spelled in AllTables; each table not listed must keep its pristine values.
    std::vector<std::string> divided;
};

TEST_F(PstTest, ScaleOwnTablesDividesOnlyTheSelectedTables) {
    const ScaleCase cases[] = {
        { kWhite, 0, 0, { "whitePawnTable", "kingTable" } },
        { kWhite, 0, 1, { "whitePawnLongCastleTable", "kingTable" } },
        { kWhite, 1, 0, { "whitePawnEndgameTable", "whiteRookTable", "kingTable" } },
        { kWhite, 1, 1, { "whitePawnEndgameTable", "whiteRookTable", "kingTable" } },
        { kBlack, 0, 0, { "blackPawnTable", "kingTable" } },
        { kBlack, 0, 1, { "blackPawnLongCastleTable", "kingTable" } },
        { kBlack, 1, 0, { "blackPawnEndgameTable", "blackRookTable", "kingTable" } },
        { 2, 0, 0, {} },
        { 2, 1, 1, {} },
    };
    for (const ScaleCase& c : cases) {
        // Scaling works in place, so without a restore the divisions of one row would carry over
        // into the next.
        RestoreSourceTables();
        computerSide   = c.side;
        endgameReached = c.endgame;
        longCastleFlag = c.longCastle;
        ScaleOwnTables(3);
        for (const NamedTable& t : AllTables()) {
            bool selected = false;
            for (const std::string& d : c.divided) selected |= d == t.name;
            const SourceTable& pristine = PristineSourceTable(*t.table);
            for (int i = 0; i < kSourceTableSize; ++i) {
                // Integer division truncating toward zero: -10 / 3 = -3.
                const int expected = selected ? pristine[i] / 3 : pristine[i];
                ASSERT_EQ((*t.table)[i], expected)
                    << t.name << "[" << i << "] side " << int(c.side) << " endgame " << c.endgame
                    << " long " << c.longCastle;
            }
        }
    }
    // -20 / 3 gives -6, where rounding down would give -7; this square shows the difference.
    EXPECT_EQ(PristineSourceTable(whitePawnLongCastleTable)[Sq("b5")] / 3, -6);
}

TEST_F(PstTest, RepeatedScalingWithPawn80GoesFrom160To13To1To0) {
    computerSide = kWhite;
    const int m  = PawnDivisor(80);
    EXPECT_EQ(m, 12);
    // Each step divides the previous result, not the original value: 160 / 12 = 13, 13 / 12 = 1, 1
    // / 12 = 0, and zero then stays zero. The remainders are lost, so only a restore brings the
    // values back.
    const int expected[] = { 160, 13, 1, 0, 0 };
    for (int step = 0; step < 5; ++step) {
        // Read before the scaling of the same step, so step 0 sees the untouched 160.
        EXPECT_EQ(kingTable[Sq("d5")], expected[step]) << "after " << step << " applications";
        ScaleOwnTables(m);
    }
    for (int i = 0; i < kSourceTableSize; ++i) EXPECT_EQ(kingTable[i], 0);
    EXPECT_EQ(whitePawnTable[Sq("a1")], 0);
    EXPECT_EQ(blackPawnTable[Sq("a6")], 30); // the opponent's table is untouched
}

TEST_F(PstTest, DivisorZeroOrBelowIsHarmless) {
    // With White as the engine's side, the king table and the white pawn table are the ones a
    // valid divisor would change, so they are the ones compared.
    computerSide = kWhite;
    EXPECT_EQ(PawnDivisor(1001), 0);
    EXPECT_EQ(PawnDivisor(0), 0);
    // Zero is what PawnDivisor returns for the two inputs above, so it can reach the scaling and
    // must not be divided by. A divisor of -1 would otherwise flip every sign.
    for (const int m : { 0, -1, -12 }) {
        ScaleOwnTables(m);
        EXPECT_EQ(kingTable, PristineSourceTable(kingTable)) << m;
        EXPECT_EQ(whitePawnTable, PristineSourceTable(whitePawnTable)) << m;
    }
}

TEST_F(PstTest, PlacingAPieceScalesTheEngineOwnTablesOnce) {
    computerSide = kWhite;
    CaptureStdout([] { ClearBoard(); });
    // Restored after ClearBoard, so that the two placements below are the only scalings counted.
    RestoreSourceTables();
    ASSERT_TRUE(PlacePiece(Piece(kKing | kWhite), Sq("e1")));
    // One placement divides once by 12, the divisor PawnDivisor(80) gives: 160 becomes 13 and the
    // pawn entry 30 becomes 2.
    EXPECT_EQ(kingTable[Sq("d5")], 160 / 12);
    EXPECT_EQ(whitePawnTable[Sq("a1")], 30 / 12);
    EXPECT_EQ(blackPawnTable[Sq("a6")], 30);
    // Placing the opponent's king divides the engine's tables as well, so the scaling follows each
    // of these placements whatever the piece's colour. The king entry goes from 13 to 1.
    ASSERT_TRUE(PlacePiece(Piece(kKing | kBlack), Sq("e8")));
    EXPECT_EQ(kingTable[Sq("d5")], 160 / 12 / 12);
}

} // namespace
} // namespace quorvel::test
