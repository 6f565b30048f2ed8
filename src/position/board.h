// The one position the engine works on: the mailbox board, the piece lists
// with their back-index, the king squares, the side to move, the running
// material and positional sums, and the board geometry tables that let the
// generator and the attack tests walk the board without bounds checks.
#pragma once

#include <cstdint>

namespace quorvel {

using Square = uint16_t; // file + 16 * (rank + 1); a1 = 33, h8 = 152
using Piece  = uint8_t;  // colour bit OR exactly one kind bit

// Colours; every per-colour array is indexed by these, Black first.
inline constexpr uint8_t kBlack       = 0;
inline constexpr uint8_t kWhite       = 1;
inline constexpr int     kColourCount = 2;

// Piece codes.
inline constexpr Piece kEmpty     = 0;
inline constexpr Piece kColourBit = 1;
inline constexpr Piece kPawn      = 2;
inline constexpr Piece kKnight    = 4;
inline constexpr Piece kBishop    = 8;
inline constexpr Piece kRook      = 16;
inline constexpr Piece kQueen     = 32;
inline constexpr Piece kKing      = 64;
inline constexpr Piece kOffBoard  = 0x80;

inline constexpr Piece kDiagonalMover   = kBishop | kQueen; // 0x28
inline constexpr Piece kOrthogonalMover = kRook | kQueen;   // 0x30
inline constexpr Piece kKindMask        = kPawn | kKnight | kBishop | kRook | kQueen | kKing;
static_assert(kDiagonalMover == 0x28 && kOrthogonalMover == 0x30 && kKindMask == 0x7E);

// Board geometry.
inline constexpr int    kBoardCells         = 192; // 12 rows of 16 cells
inline constexpr int    kBoardWidth         = 16;
inline constexpr int    kSquareSlots        = 153; // square-indexed tables cover 0..152
inline constexpr int    kMaxPiecesPerSide   = 16;
inline constexpr int    kPieceCodeCount     = 128;
inline constexpr int    kKnightSlots        = 8;
inline constexpr int    kDiagonalRaySlots   = 13;
inline constexpr int    kOrthogonalRaySlots = 14;
inline constexpr int    kRayDirections      = 4;
inline constexpr Square kNoSquare           = 0;

constexpr Square MakeSquare(int file, int rank) {
    return Square(file + kBoardWidth * (rank + 1));
}
constexpr int FileOf(Square sq) {
    return sq & 15;
}
constexpr int RankOf(Square sq) {
    return sq / kBoardWidth - 1;
}
constexpr bool IsPlayingSquare(int sq) {
    return sq >= 0 && sq < kSquareSlots && (sq & 15) >= 1 && (sq & 15) <= 8 && sq / 16 >= 2
        && sq / 16 <= 9;
}

inline constexpr Square kA1 = MakeSquare(1, 1), kB1 = MakeSquare(2, 1), kC1 = MakeSquare(3, 1),
                        kD1 = MakeSquare(4, 1), kE1 = MakeSquare(5, 1), kF1 = MakeSquare(6, 1),
                        kG1 = MakeSquare(7, 1), kH1 = MakeSquare(8, 1);
inline constexpr Square kA8 = MakeSquare(1, 8), kB8 = MakeSquare(2, 8), kC8 = MakeSquare(3, 8),
                        kD8 = MakeSquare(4, 8), kE8 = MakeSquare(5, 8), kF8 = MakeSquare(6, 8),
                        kG8 = MakeSquare(7, 8), kH8 = MakeSquare(8, 8);
static_assert(kA1 == 33 && kE1 == 37 && kH1 == 40 && kA8 == 145 && kE8 == 149 && kH8 == 152);

// Direction offsets. The index of an offset inside its group is its direction number.
inline constexpr int16_t pawnCaptureDirections[kColourCount][2] = { { -15, -17 }, { 17, 15 } };
inline constexpr int16_t knightDirections[8]     = { 33, 31, -31, -33, 18, -14, 14, -18 };
inline constexpr int16_t diagonalDirections[4]   = { 17, 15, -15, -17 };
inline constexpr int16_t orthogonalDirections[4] = { 16, -16, 1, -1 };
inline constexpr int16_t kUp                     = 16; // one rank towards rank 8

struct PieceEntry {
    Square square;
    Piece  piece;
};

extern Piece      board[kBoardCells]; // piece codes, 0 empty, 0x80 off board
extern PieceEntry pieceList[kColourCount]
                           [kMaxPiecesPerSide]; // each colour's pieces in placement order
extern uint8_t  pieceCount[kColourCount];       // used entries of each list
extern uint8_t  pieceIndex[kSquareSlots];       // list index of the piece on a square
extern Square   kingSquare[kColourCount];       // 0 until a king is placed
extern uint8_t  sideToMove;                     // 1 White, 0 Black
extern int32_t  materialTotal[kColourCount];    // sum of pieceValue over a colour's pieces
extern int16_t  positionalScore[kColourCount];  // piece-square sum, wraps at 16 bits
extern uint16_t pieceValue[kPieceCodeCount];    // material value by piece code, 0 for non-pieces;
                                                // the census sets it, placing and moving read it
// The search's quiet-move counters by side, from- and to-square: a cleared board
// starts them afresh.
extern uint16_t historyTable[kColourCount][kSquareSlots][kSquareSlots];

extern Square  knightTargets[kSquareSlots][kKnightSlots];                     // packed, 0-filled
extern Square  diagonalRays[kSquareSlots][kRayDirections][kDiagonalRaySlots]; // 0-terminated
extern Square  orthogonalRays[kSquareSlots][kRayDirections][kOrthogonalRaySlots]; // 0-terminated
extern Square  pawnPushTargets[kColourCount][kSquareSlots][2];    // single, then double push
extern Square  pawnCaptureTargets[kColourCount][kSquareSlots][2]; // squares a pawn attacks
extern int16_t pinDirection[kSquareSlots]; // offset from the own king towards the pinner, 0 if free
extern char    pieceLetters[256];          // letter per (piece code OR 1); blank for real pieces

constexpr uint8_t Opponent(uint8_t colour) {
    return colour ^ 1;
}
constexpr bool IsPieceOf(Piece code, uint8_t colour) {
    return code != kEmpty && code < kOffBoard && (code & kColourBit) == colour;
}

// Empties the board (0x80 border, 64 empty squares) and resets the list, king, path,
// ply-0 and material state; recomputes the positional sums and clears the history table.
void ClearBoard();

// Fills the knight targets, the rays and the pawn tables; expects a cleared board.
void BuildSquareTables();

// Puts one piece on an empty playing square, updating lists, king square, material,
// the engine's own table scaling and the current key. Refuses (returns false, changes
// nothing) a seventeenth piece of a colour or a square that is not an empty playing square.
bool PlacePiece(Piece piece, Square square);

// Places the 32 pieces of the start position in their fixed order and grants all
// castling rights with their keys. Expects a cleared board.
void SetupInitialPosition();

// Sets every entry of pieceLetters to '#', then a blank for the twelve piece codes.
void FillPieceLetters();

} // namespace quorvel
