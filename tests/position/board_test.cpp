// The board, its border, the square tables and the start position.
#include <gtest/gtest.h>

#include <vector>

#include "game/census.h"
#include "game/fen.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "position/pst.h"
#include "position/square_names.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// SetUp and TearDown both call RestoreSourceTables, so each test body starts and ends with that
// call. GoogleTest runs TearDown even after an ASSERT has cut the body short, so a failing test
// still reaches it.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureStdout([] { SetUpPosition(); });
        RestoreSourceTables();
    }
    void TearDown() override { RestoreSourceTables(); }
};

// The board is a strip of 16-cell rows in which a playing square has file 1 to 8 and row 2 to 9.
// Cell 37 gives file 5 and row 2, which is e1; cell 41 gives file 9, which is border.
TEST_F(BoardTest, ClearBoardLeavesBorderAndEmptySquares) {
    CaptureStdout([] { ClearBoard(); });
    int playing = 0;
    for (int cell = 0; cell < kBoardCells; ++cell) {
        const int  file = cell & 15, row = cell / 16;
        const bool inside = file >= 1 && file <= 8 && row >= 2 && row <= 9;
        playing += inside;
        EXPECT_EQ(board[cell], inside ? kEmpty : kOffBoard) << "cell " << cell;
    }
    // The loop checks only the cells that kBoardCells covers, so the count of 64 proves that the
    // whole playing area was among them.
    EXPECT_EQ(playing, 64);
    EXPECT_EQ(board[0], kOffBoard);
    EXPECT_EQ(sideToMove, kWhite);
    EXPECT_EQ(pieceCount[kWhite], 0);
    EXPECT_EQ(pieceCount[kBlack], 0);
    // 0 can mean "no king" because cell 0 belongs to the border and is never a playing square.
    EXPECT_EQ(kingSquare[kWhite], 0);
    EXPECT_EQ(kingSquare[kBlack], 0);
    EXPECT_EQ(pathLength, 0);
    EXPECT_EQ(validPlies, 0);
    EXPECT_EQ(castleRights[0], 0);
    EXPECT_EQ(epSquare[0], kNoEnPassant);
    // An empty board with White to move hashes to zero, so the key of a set-up position is just
    // the XOR of what was added to it.
    EXPECT_EQ(keyHistory[0], (HashKey { 0, 0 }));
    EXPECT_EQ(materialTotal[kWhite], 0);
    EXPECT_EQ(materialTotal[kBlack], 0);
    EXPECT_EQ(positionalScore[kWhite], 0);
    EXPECT_EQ(positionalScore[kBlack], 0);
}

// Square-table rows at corners and edges, each written out square by square.
struct TableRow {
    const char*              what;
    // Points into the engine's own table. The test copies width entries from here without a bounds
    // check, so width must not exceed the row's slot count.
    const Square*            row;
    int                      width;
    std::vector<std::string> expected; // "" for a 0 entry
};

// Builds a full row from the names given: slots after the last name stay 0, and "" puts a 0
// between named slots. { "", "g3" } with width 2 becomes { 0, 71 }. There must be no more names
// than width, since the writes are unchecked.
std::vector<Square> Expand(const std::vector<std::string>& names, int width) {
    std::vector<Square> out(width, 0);
    for (size_t i = 0; i < names.size(); ++i) out[i] = names[i].empty() ? 0 : Sq(names[i]);
    return out;
}

// Rows are compared slot by slot, so the order of targets counts as well as the set. Knight
// targets are packed to the front, with a1 holding b3, c2 and then zeros. Pawn captures keep a
// fixed slot per side: the h-file side is slot 0 and the a-file side slot 1, so h2 has its 0
// first.
TEST_F(BoardTest, SquareTablesAtCornersAndEdges) {
    const Square                a1 = Sq("a1"), e4 = Sq("e4"), h8 = Sq("h8");
    const std::vector<TableRow> rows = {
        { "knightTargets[a1]", knightTargets[a1], kKnightSlots, { "b3", "c2" } },
        { "knightTargets[e4]", knightTargets[Sq("e4")], kKnightSlots,
            { "f6", "d6", "f2", "d2", "g5", "g3", "c5", "c3" } },
        { "knightTargets[h8]", knightTargets[h8], kKnightSlots, { "g6", "f7" } },
        { "knightTargets[b1]", knightTargets[Sq("b1")], kKnightSlots, { "c3", "a3", "d2" } },
        { "diagonalRays[a1][0]", diagonalRays[a1][0], kDiagonalRaySlots,
            { "b2", "c3", "d4", "e5", "f6", "g7", "h8" } },
        { "diagonalRays[a1][1]", diagonalRays[a1][1], kDiagonalRaySlots, {} },
        { "diagonalRays[a1][2]", diagonalRays[a1][2], kDiagonalRaySlots, {} },
        { "diagonalRays[a1][3]", diagonalRays[a1][3], kDiagonalRaySlots, {} },
        { "diagonalRays[e4][1]", diagonalRays[e4][1], kDiagonalRaySlots,
            { "d5", "c6", "b7", "a8" } },
        { "diagonalRays[e4][2]", diagonalRays[e4][2], kDiagonalRaySlots, { "f3", "g2", "h1" } },
        { "orthogonalRays[a1][0]", orthogonalRays[a1][0], kOrthogonalRaySlots,
            { "a2", "a3", "a4", "a5", "a6", "a7", "a8" } },
        { "orthogonalRays[a1][2]", orthogonalRays[a1][2], kOrthogonalRaySlots,
            { "b1", "c1", "d1", "e1", "f1", "g1", "h1" } },
        { "orthogonalRays[a1][3]", orthogonalRays[a1][3], kOrthogonalRaySlots, {} },
        { "orthogonalRays[h8][1]", orthogonalRays[h8][1], kOrthogonalRaySlots,
            { "h7", "h6", "h5", "h4", "h3", "h2", "h1" } },
        { "pawnPushTargets[White][e2]", pawnPushTargets[kWhite][Sq("e2")], 2, { "e3", "e4" } },
        { "pawnPushTargets[White][e3]", pawnPushTargets[kWhite][Sq("e3")], 2, { "e4" } },
        { "pawnPushTargets[Black][e7]", pawnPushTargets[kBlack][Sq("e7")], 2, { "e6", "e5" } },
        { "pawnPushTargets[Black][e6]", pawnPushTargets[kBlack][Sq("e6")], 2, { "e5" } },
        { "pawnCaptureTargets[White][a2]", pawnCaptureTargets[kWhite][Sq("a2")], 2, { "b3", "" } },
        { "pawnCaptureTargets[White][h2]", pawnCaptureTargets[kWhite][Sq("h2")], 2, { "", "g3" } },
        { "pawnCaptureTargets[White][e8]", pawnCaptureTargets[kWhite][Sq("e8")], 2, {} },
        { "pawnCaptureTargets[Black][a7]", pawnCaptureTargets[kBlack][Sq("a7")], 2, { "b6", "" } },
        { "pawnCaptureTargets[Black][e7]", pawnCaptureTargets[kBlack][Sq("e7")], 2,
            { "f6", "d6" } },
        { "pawnCaptureTargets[Black][e1]", pawnCaptureTargets[kBlack][Sq("e1")], 2, {} },
    };
    for (const TableRow& r : rows) {
        const std::vector<Square> expected = Expand(r.expected, r.width);
        const std::vector<Square> actual(r.row, r.row + r.width);
        EXPECT_EQ(actual, expected) << r.what;
    }
    // From the last rank a push lands on an off-board cell, which the border marks.
    EXPECT_EQ(pawnPushTargets[kWhite][Sq("e8")][0], 165);
    // 165 is e8, cell 149, plus one row of 16, which lands in row 10. Capture slots hold 0 in this
    // case but the push slot does not, so a nonzero push target alone does not prove a playing
    // square; the board cell has to be read.
    EXPECT_EQ(board[165], kOffBoard);
    EXPECT_EQ(pawnPushTargets[kBlack][Sq("e1")][0], 21);
    EXPECT_EQ(board[21], kOffBoard);
}

// Entry n must lie n + 1 steps from the start. On the diagonal from a1, cell 33, the step is 17:
// entry 0 is 50 (b2) and entry 6 is 152 (h8).
TEST_F(BoardTest, EveryRayEndsWithZeroAndStaysOnTheBoard) {
    for (int sq = 0; sq < kSquareSlots; ++sq) {
        for (int i = 0; i < kRayDirections; ++i) {
            int n = 0;
            for (; diagonalRays[sq][i][n] != 0; ++n) {
                // Seven squares is the longest possible ray, so slot 7 must hold the closing 0.
                // The fatal ASSERT ends the test there instead of letting a missing 0 lead the
                // loop past the row.
                ASSERT_LT(n, 7) << sq;
                EXPECT_EQ(diagonalRays[sq][i][n], sq + (n + 1) * diagonalDirections[i]);
                EXPECT_TRUE(IsPlayingSquare(diagonalRays[sq][i][n]));
            }
            for (n = 0; orthogonalRays[sq][i][n] != 0; ++n) {
                ASSERT_LT(n, 7) << sq;
                EXPECT_EQ(orthogonalRays[sq][i][n], sq + (n + 1) * orthogonalDirections[i]);
            }
            // Border cells have slots in the tables too; their rays must be empty from the first
            // entry.
            if (!IsPlayingSquare(sq)) {
                EXPECT_EQ(diagonalRays[sq][i][0], 0);
                EXPECT_EQ(orthogonalRays[sq][i][0], 0);
            }
        }
    }
}

TEST_F(BoardTest, StartPositionListsKingsAndTotals) {
    CaptureStdout([] {
        ClearBoard();
        SetupInitialPosition();
    });
    // The piece list order is fixed: knights, bishops, rooks, queen, king, then the pawns from a
    // to h. Names are given for White, and the loop swaps the rank digit for Black, turning "b1"
    // into "b8".
    const std::vector<std::pair<std::string, Piece>> order
        = { { "b1", kKnight }, { "g1", kKnight }, { "c1", kBishop }, { "f1", kBishop },
              { "a1", kRook }, { "h1", kRook }, { "d1", kQueen }, { "e1", kKing } };
    for (uint8_t c : { kWhite, kBlack }) {
        ASSERT_EQ(pieceCount[c], 16);
        const char rank = c == kWhite ? '1' : '8', pawnRank = c == kWhite ? '2' : '7';
        for (int i = 0; i < 16; ++i) {
            std::string name;
            Piece       kind;
            if (i < 8) {
                name    = order[i].first;
                name[1] = rank;
                kind    = order[i].second;
            } else {
                name = std::string(1, char('a' + i - 8)) + pawnRank;
                kind = kPawn;
            }
            EXPECT_EQ(pieceList[c][i].square, Sq(name)) << int(c) << " " << i;
            EXPECT_EQ(pieceList[c][i].piece, Piece(kind | c)) << name;
            // pieceIndex is the inverse of pieceList: the square's entry gives the slot holding
            // its piece. The list, the index and the board must change together.
            EXPECT_EQ(pieceIndex[Sq(name)], i) << name;
            EXPECT_EQ(board[Sq(name)], Piece(kind | c)) << name;
        }
    }
    EXPECT_EQ(kingSquare[kBlack], 149);
    EXPECT_EQ(kingSquare[kWhite], 37);
    // 15 has all four low bits set, one for each castling right.
    EXPECT_EQ(castleRights[0], 15);
    EXPECT_EQ(sideToMove, kWhite);
    // Default values: pawn 80, knight 325, bishop 325 + 40 (bishop bonus), rook 500,
    // queen 975, king 3200.
    const int32_t expected = 8 * 80 + 2 * 325 + 2 * (325 + 40) + 2 * 500 + 975 + 3200;
    EXPECT_EQ(materialTotal[kWhite], expected);
    EXPECT_EQ(materialTotal[kBlack], expected);
}

TEST_F(BoardTest, StartKeyIsThePieceKeysAndTheFourCastlingKeys) {
    CaptureStdout([] {
        ClearBoard();
        SetupInitialPosition();
    });
    // The reference key is rebuilt from the hash tables alone: 32 piece keys and four castling
    // keys. Nothing is added for White to move or for the absent en passant square.
    HashKey     expected { 0, 0 };
    const char* back = "RNBQKBNR";
    for (int file = 1; file <= 8; ++file) {
        // For each colour, entry 0 is the table of the piece standing on this file's back rank and
        // entry 1 is the pawn table.
        const HashKey* tables[2][2];
        for (uint8_t c : { kWhite, kBlack }) {
            const char  letter = back[file - 1];
            const Piece kind   = letter == 'R' ? kRook
                  : letter == 'N'              ? kKnight
                  : letter == 'B'              ? kBishop
                  : letter == 'Q'              ? kQueen
                                               : kKing;
            tables[c][0]       = kind == kRook ? rookHashTable[c]
                      : kind == kKnight        ? knightHashTable[c]
                      : kind == kBishop        ? bishopHashTable[c]
                      : kind == kQueen         ? queenHashTable[c]
                                               : kingHashTable[c];
            tables[c][1]       = pawnHashTable[c];
        }
        expected ^= tables[kWhite][0][MakeSquare(file, 1)];
        expected ^= tables[kWhite][1][MakeSquare(file, 2)];
        expected ^= tables[kBlack][1][MakeSquare(file, 7)];
        expected ^= tables[kBlack][0][MakeSquare(file, 8)];
    }
    expected ^= castlingHashTable[kWhite][0];
    expected ^= castlingHashTable[kWhite][1];
    expected ^= castlingHashTable[kBlack][0];
    expected ^= castlingHashTable[kBlack][1];
    EXPECT_EQ(keyHistory[0], expected);
    // The stored key and the one recomputed from the board must both match the reference; the
    // check after this rules out agreement merely because all the keys are zero.
    EXPECT_EQ(ComputeKeyFromScratch(), expected);
    EXPECT_NE(expected, (HashKey { 0, 0 }));
}

TEST_F(BoardTest, PlacePieceRefusesASeventeenthPieceAndBadSquares) {
    CaptureStdout([] { ClearBoard(); });
    // Sixteen White pieces on ranks 1 and 2.
    for (int file = 1; file <= 8; ++file) {
        // The e-file gets the king and the other seven files rooks; with eight pawns that makes
        // sixteen, which fills White's list.
        ASSERT_TRUE(
            PlacePiece(Piece(file == 5 ? kKing | kWhite : kRook | kWhite), MakeSquare(file, 1)));
        ASSERT_TRUE(PlacePiece(Piece(kPawn | kWhite), MakeSquare(file, 2)));
    }
    ASSERT_TRUE(PlacePiece(Piece(kKing | kBlack), Sq("e8")));
    const HashKey    key      = keyHistory[0];
    const int32_t    material = materialTotal[kWhite];
    const PieceEntry last     = pieceList[kWhite][15];
    struct Refusal {
        Piece       piece;
        int         square;
        const char* why;
    };
    // Each case isolates one reason to refuse. d4 is empty and on the board, so only the full list
    // can stop the White queen; Black has a single piece, so only the square can stop the others.
    const Refusal refusals[] = {
        { Piece(kQueen | kWhite), Sq("d4"), "seventeenth White piece" },
        { Piece(kQueen | kBlack), Sq("e1"), "occupied square" },
        { Piece(kQueen | kBlack), 0, "cell 0" },
        { Piece(kQueen | kBlack), MakeSquare(9, 4), "off-board cell beside the h-file" },
    };
    for (const Refusal& r : refusals) {
        // A refusal must leave no trace: counts, key, material and the last list entry are
        // compared with the values saved before the loop.
        EXPECT_FALSE(PlacePiece(r.piece, Square(r.square))) << r.why;
        EXPECT_EQ(pieceCount[kWhite], 16) << r.why;
        EXPECT_EQ(pieceCount[kBlack], 1) << r.why;
        EXPECT_EQ(keyHistory[0], key) << r.why;
        EXPECT_EQ(materialTotal[kWhite], material) << r.why;
        EXPECT_EQ(pieceList[kWhite][15].square, last.square) << r.why;
    }
    // The target cells are checked as well, since a piece written to the board before the refusal
    // would stand there with no list entry.
    EXPECT_EQ(board[Sq("d4")], kEmpty);
    EXPECT_EQ(board[Sq("e1")], Piece(kKing | kWhite));
    EXPECT_EQ(board[0], kOffBoard);
    EXPECT_EQ(board[MakeSquare(9, 4)], kOffBoard);
    EXPECT_TRUE(PositionIsConsistent("after refusals", false));
}

} // namespace
} // namespace quorvel::test
