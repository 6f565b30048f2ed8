/*
 * Turns the mailbox board and its square tables into 64-bit sets. colourBits and kindBits follow
 * the current position, while the line, knight, king, pair and pawn masks depend on geometry
 * alone. BuildBitboardTables makes the masks square by square, then calls BuildPairTables, which
 * needs the finished rays of both squares of a pair. FromBoard is the scan of board[] shared by
 * the rebuild and the consistency check, so both judge a cell by the same rule.
 */
#include "position/bitboards.h"

#include <cstring>

namespace quorvel {

Bitboard colourBits[kColourCount];
Bitboard kindBits[kKindSlots];
Bitboard lineRays[kBitSquares][kLineDirection];
Bitboard diagonalLines[kBitSquares];
Bitboard orthogonalLines[kBitSquares];
Bitboard squareBits[kSquareSlots];
Bitboard knightBits[kBitSquares];
Bitboard kingBits[kBitSquares];

namespace {

// The ray ends at the first kNoSquare or at the array width, whichever comes first, so a ray that
// fills its array needs no end mark.
template <int Width> Bitboard RayBits(const Square (&ray)[Width]) {
    Bitboard bits = 0;
    for (int j = 0; j < Width && ray[j] != kNoSquare; ++j) bits |= Bitboard(1) << BitOf(ray[j]);
    return bits;
}

void FromBoard(Bitboard colours[kColourCount], Bitboard kinds[kKindSlots]) {
    std::memset(colours, 0, sizeof(Bitboard) * kColourCount);
    std::memset(kinds, 0, sizeof(Bitboard) * kKindSlots);
    for (int bit = 0; bit < kBitSquares; ++bit) {
        const Piece p = board[SquareOfBit(bit)];
        if (p == kEmpty || p >= kOffBoard) continue;
        colours[p & kColourBit] |= Bitboard(1) << bit;
        kinds[KindSlot(p)] |= Bitboard(1) << bit;
    }
}

} // namespace

// TogglePieceBits and MovePieceBits work by exclusive or, so a bit left over here would be
// switched off by the next piece placed on that square.
void ClearBitboards() {
    std::memset(colourBits, 0, sizeof colourBits);
    std::memset(kindBits, 0, sizeof kindBits);
}

void BuildBitboardTables() {
    // BitOf is taken for playing squares only: cell 0 would give -17, which is no valid shift
    // count.
    for (int sq = 0; sq < kSquareSlots; ++sq)
        squareBits[sq] = IsPlayingSquare(sq) ? Bitboard(1) << BitOf(Square(sq)) : 0;
    for (int bit = 0; bit < kBitSquares; ++bit) {
        const Square sq    = SquareOfBit(bit);
        diagonalLines[bit] = orthogonalLines[bit] = 0;
        for (int i = 0; i < kRayDirections; ++i) {
            lineRays[bit][i]                  = RayBits(diagonalRays[sq][i]);
            lineRays[bit][kRayDirections + i] = RayBits(orthogonalRays[sq][i]);
            diagonalLines[bit] |= lineRays[bit][i];
            orthogonalLines[bit] |= lineRays[bit][kRayDirections + i];
        }
        kingBits[bit] = 0;
        for (int i = 0; i < kRayDirections; ++i) {
            if (diagonalRays[sq][i][0] != kNoSquare)
                kingBits[bit] |= Bitboard(1) << BitOf(diagonalRays[sq][i][0]);
            if (orthogonalRays[sq][i][0] != kNoSquare)
                kingBits[bit] |= Bitboard(1) << BitOf(orthogonalRays[sq][i][0]);
        }
        knightBits[bit] = 0;
        for (int i = 0; i < kKnightSlots && knightTargets[sq][i] != kNoSquare; ++i)
            knightBits[bit] |= Bitboard(1) << BitOf(knightTargets[sq][i]);
    }
    BuildPairTables();
}

bool BitboardsMatchBoard() {
    Bitboard colours[kColourCount], kinds[kKindSlots];
    FromBoard(colours, kinds);
    return std::memcmp(colours, colourBits, sizeof colours) == 0
        && std::memcmp(kinds, kindBits, sizeof kinds) == 0;
}

void RebuildBitboards() {
    FromBoard(colourBits, kindBits);
}

uint8_t  pairLine[kBitSquares][kBitSquares];
Bitboard betweenBits[kBitSquares][kBitSquares];
Bitboard pawnAttackerBits[kColourCount][kBitSquares];

void BuildPairTables() {
    for (int bit = 0; bit < kBitSquares; ++bit) {
        for (int other = 0; other < kBitSquares; ++other) {
            pairLine[bit][other]    = kNoLine;
            betweenBits[bit][other] = 0;
            for (int line = 0; line < kLineDirection; ++line) {
                // Two squares share at most one line and no ray holds its own start, so this test
                // passes at most once per pair. For a1 (bit 0) and d1 (bit 3), ray bits 1-7 lose
                // bits 4-7, the ray onwards from d1, and bit 3 itself, leaving b1 and c1.
                if (!(lineRays[bit][line] >> other & 1)) continue;
                pairLine[bit][other] = uint8_t(line);
                // the ray up to the other square, without it and what lies beyond
                betweenBits[bit][other]
                    = lineRays[bit][line] & ~lineRays[other][line] & ~(Bitboard(1) << other);
            }
        }
        // A pawn of a colour attacks a square from the squares that a pawn of the other
        // colour would attack from it.
        const Square sq = SquareOfBit(bit);
        // For White and e4 this reads Black's captures from e4, which are d3 and f3.
        for (int colour = 0; colour < kColourCount; ++colour) {
            pawnAttackerBits[colour][bit] = 0;
            for (const Square from : pawnCaptureTargets[Opponent(uint8_t(colour))][sq])
                if (from != kNoSquare) pawnAttackerBits[colour][bit] |= Bitboard(1) << BitOf(from);
        }
    }
}

} // namespace quorvel
