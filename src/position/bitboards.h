// Bitboards kept beside the mailbox board: which squares each colour occupies and
// which squares hold each piece kind, one bit per playing square (bit 0 a1, bit 7 h1,
// bit 63 h8), with masks of the lines from each square. They answer "which enemy
// pieces stand on a line with the king" and "which is the first piece along a line"
// with a few bit operations where the mailbox needs a walk.
//
// The board's piece moves (PlacePiece, MakeMove, UnmakeMove, ClearBoard) keep them in
// step with board[]; code that writes board[] directly rebuilds them. The generator's
// tests that lift a piece for a moment do not, so what reads them there says which
// pieces it relies on. PositionIsConsistent compares them with the board.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "position/board.h"

namespace quorvel {

using Bitboard = uint64_t;

inline constexpr int kBitSquares    = 64;
inline constexpr int kKindSlots     = 8; // by the bit number of the kind bit, 1..6; 7 none
inline constexpr int kLineDirection = 8; // the four diagonal, then the four orthogonal directions

extern Bitboard colourBits[kColourCount]; // squares occupied by each colour
extern Bitboard kindBits[kKindSlots];     // squares holding each kind, either colour

// Bits of the squares along each ray from a square, in the directions of diagonalRays
// (0-3) and orthogonalRays (4-7); the square itself is not included.
extern Bitboard lineRays[kBitSquares][kLineDirection];
extern Bitboard diagonalLines[kBitSquares];   // the four diagonal rays of a square together
extern Bitboard orthogonalLines[kBitSquares]; // the four orthogonal rays together
extern Bitboard squareBits[kSquareSlots];     // the bit of each playing square, 0 for other cells
extern Bitboard knightBits[kBitSquares];      // squares a knight attacks from a square
extern Bitboard kingBits[kBitSquares];        // squares next to a square

// The bit number of a playing square, and back.
constexpr int BitOf(Square sq) {
    return (sq >> 4) * 8 + (sq & 15) - 17;
}
constexpr Square SquareOfBit(int bit) {
    return Square(((bit >> 3) + 2) * kBoardWidth + (bit & 7) + 1);
}
static_assert(BitOf(kA1) == 0 && BitOf(kH1) == 7 && BitOf(kH8) == 63 && SquareOfBit(63) == kH8);

// The slot of a piece's kind in kindBits; codes without a kind bit share slot 7.
constexpr int KindSlot(Piece piece) {
    return std::countr_zero(unsigned(piece & kKindMask) | kOffBoard);
}
static_assert(KindSlot(kPawn) == 1 && KindSlot(kKing | kWhite) == 6 && KindSlot(kWhite) == 7);

// KindSlot of every piece code, for codes known only at run time: one load in place of
// the bit scan.
inline constexpr auto kKindSlotOfCode = [] {
    std::array<uint8_t, kPieceCodeCount> slots {};
    for (int code = 0; code < kPieceCodeCount; ++code) slots[code] = uint8_t(KindSlot(Piece(code)));
    return slots;
}();

// Adds or removes a piece at a square (the same operation both ways).
inline void TogglePieceBits(Piece piece, Square sq) {
    const Bitboard b = squareBits[sq];
    colourBits[piece & kColourBit] ^= b;
    kindBits[kKindSlotOfCode[piece & (kPieceCodeCount - 1)]] ^= b;
}

// A piece moves from one square to another.
inline void MovePieceBits(Piece piece, Square from, Square to) {
    const Bitboard b = squareBits[from] | squareBits[to];
    colourBits[piece & kColourBit] ^= b;
    kindBits[kKindSlotOfCode[piece & (kPieceCodeCount - 1)]] ^= b;
}

inline Bitboard OccupiedBits() {
    return colourBits[kBlack] | colourBits[kWhite];
}
inline Bitboard DiagonalMoverBits(uint8_t colour) {
    return (kindBits[KindSlot(kBishop)] | kindBits[KindSlot(kQueen)]) & colourBits[colour];
}
inline Bitboard OrthogonalMoverBits(uint8_t colour) {
    return (kindBits[KindSlot(kRook)] | kindBits[KindSlot(kQueen)]) & colourBits[colour];
}

// Whether rays in a direction run towards higher bit numbers (their nearest square
// is then the lowest set bit).
constexpr bool RayAscends(int direction) {
    return direction == 0 || direction == 1 || direction == 4 || direction == 6;
}

// The nearest square of a non-empty set of squares on one ray.
inline int NearestBit(Bitboard onRay, int direction) {
    return RayAscends(direction) ? std::countr_zero(onRay) : 63 - std::countl_zero(onRay);
}

// Empties both sets (the board is empty).
void ClearBitboards();

// Fills the square bits and the line, knight and king masks from the board's ray
// tables; after BuildSquareTables.
void BuildBitboardTables();

// Recomputes both sets from board[] (for a board written square by square).
void RebuildBitboards();

// Whether the bitboards describe exactly the pieces on board[].
bool BitboardsMatchBoard();

// Masks by pair of squares, for the attack, check and pin tests: whether two squares
// share a line and what stands between them.
inline constexpr uint8_t kNoLine = kLineDirection; // marks two squares on no common line

// The line (direction number of lineRays) from the first square through the second;
// kNoLine when they share none or are the same square.
extern uint8_t pairLine[kBitSquares][kBitSquares];
// The squares strictly between two squares on one line; 0 for squares on no common
// line and for neighbours.
extern Bitboard betweenBits[kBitSquares][kBitSquares];
// The squares from which a pawn of the colour attacks a square.
extern Bitboard pawnAttackerBits[kColourCount][kBitSquares];

// Fills the pair and pawn attacker masks from the line masks and the pawn tables; the
// end of BuildBitboardTables.
void BuildPairTables();

// Whether one of the sliders (diagonal movers on the diagonals of the bit square,
// orthogonal movers on its rank and file) reaches that square with nothing of occupied
// between: each slider on a line with the square is tested once, without a walk.
inline bool SliderReaches(int bit, Bitboard occupied, Bitboard diagonal, Bitboard orthogonal) {
    for (Bitboard aligned = (diagonalLines[bit] & diagonal) | (orthogonalLines[bit] & orthogonal);
         aligned; aligned &= aligned - 1)
        if (!(betweenBits[bit][std::countr_zero(aligned)] & occupied)) return true;
    return false;
}

} // namespace quorvel
