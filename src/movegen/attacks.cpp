#include "movegen/attacks.h"

#include <bit>

#include "position/bitboards.h"

namespace quorvel {

CheckRecord checkers[kCheckRecords];
uint8_t     checkCount;
Square      pinnedSquares[kMaxPiecesPerSide];
uint8_t     pinnedCount;

namespace {

bool IsColour(Piece p, uint8_t colour) {
    return p != kEmpty && p < kOffBoard && (p & kColourBit) == colour;
}

// The colour test of IsAttacked: 1 means White, any other value Black.
uint8_t NormaliseColour(uint8_t colour) {
    return colour == kWhite ? kWhite : kBlack;
}

void RecordCheck(Square sq, int16_t direction) {
    if (checkCount < kCheckRecords) checkers[checkCount] = CheckRecord { sq, direction };
    ++checkCount;
}

} // namespace

bool FirstPieceOnRay(int n, const Square* ray, RayHit& out) {
    for (int i = 0; i < n && ray[i] != kNoSquare; ++i) {
        const Piece p = board[ray[i]];
        if (p != kEmpty) {
            out = RayHit { ray[i], p };
            return true;
        }
    }
    return false;
}

// The bitboards choose the lines that hold a slider of the colour; the walk along a
// line reads the mailbox. So the en passant test, which moves pieces of board[] for a
// moment (never a slider of the attacking colour), gets the answer of the board it made.
bool SliderAttacks(Square q, uint8_t colour) {
    const uint8_t c = NormaliseColour(colour);
    if (!IsPlayingSquare(q)) return false; // the rays of other cells are empty
    const int      qb       = BitOf(q);
    const Bitboard diagonal = DiagonalMoverBits(c), orthogonal = OrthogonalMoverBits(c);
    RayHit         hit;
    for (int i = 0; i < kRayDirections; ++i) {
        if ((lineRays[qb][i] & diagonal) && FirstPieceOnRay(kRayWalkLimit, diagonalRays[q][i], hit)
            && IsColour(hit.piece, c) && (hit.piece & kDiagonalMover))
            return true;
        if ((lineRays[qb][kRayDirections + i] & orthogonal)
            && FirstPieceOnRay(kRayWalkLimit, orthogonalRays[q][i], hit) && IsColour(hit.piece, c)
            && (hit.piece & kOrthogonalMover))
            return true;
    }
    return false;
}

// Kings, knights and pawns of the colour attacking q come from masks against the
// bitboards. A slider of the colour on a line with q attacks it when nothing stands
// between: a square between that the bitboards hold but board[] has emptied (the
// generator lifting its king to test the king's captures) does not block.
bool IsAttacked(Square q, uint8_t colour) {
    const uint8_t c = NormaliseColour(colour);
    if (!IsPlayingSquare(q)) return false; // the tables of other cells are empty
    const int      qb   = BitOf(q);
    const Bitboard them = colourBits[c];
    // Kings, knights and pawns reach the square in one step
    const Bitboard steppers = (kingBits[qb] & kindBits[KindSlot(kKing)])
        | (knightBits[qb] & kindBits[KindSlot(kKnight)])
        | (pawnAttackerBits[c][qb] & kindBits[KindSlot(kPawn)]);
    if (steppers & them) return true;
    // Sliders reach it along a line with nothing between
    Bitboard aligned = (diagonalLines[qb] & DiagonalMoverBits(c))
        | (orthogonalLines[qb] & OrthogonalMoverBits(c));
    if (!aligned) return false;
    const Bitboard occupied = OccupiedBits();
    for (; aligned; aligned &= aligned - 1) {
        const int a        = std::countr_zero(aligned);
        Bitboard  blockers = betweenBits[qb][a] & occupied;
        while (blockers && board[SquareOfBit(std::countr_zero(blockers))] == kEmpty)
            blockers &= blockers - 1;
        if (!blockers) return true;
    }
    return false;
}

namespace {

// Offsets of the lines of lineRays, by line number.
constexpr int16_t kLineOffsets[kLineDirection] = { diagonalDirections[0], diagonalDirections[1],
    diagonalDirections[2], diagonalDirections[3], orthogonalDirections[0], orthogonalDirections[1],
    orthogonalDirections[2], orthogonalDirections[3] };

// Checks are recorded direction by direction, the diagonal line before the orthogonal
// one of each direction number.
constexpr int CheckRank(int line) {
    return (line % kRayDirections) * 2 + line / kRayDirections;
}
constexpr int LineOfCheckRank(int rank) {
    return rank / 2 + (rank % 2) * kRayDirections;
}
static_assert(CheckRank(kRayDirections + 1) == 3 && LineOfCheckRank(3) == kRayDirections + 1);

// Records the checks of a stepping kind from the squares its pieces attack the king
// from, in the order of the square table when there are several.
template <int Slots> void RecordStepChecks(Bitboard attackers, const Square (&squares)[Slots]) {
    if (!attackers) return;
    if (!(attackers & (attackers - 1))) {
        RecordCheck(SquareOfBit(std::countr_zero(attackers)), 0);
        return;
    }
    for (int i = 0; i < Slots && squares[i] != kNoSquare; ++i)
        if (squareBits[squares[i]] & attackers) RecordCheck(squares[i], 0);
}

// The checks and pins of the enemy sliders aligned with the king (bit kb): a check when
// nothing stands between, a pin when one own piece does.
void SliderChecksAndPins(int kb, Bitboard aligned, Bitboard own) {
    const Bitboard occupied   = OccupiedBits();
    unsigned       checkRanks = 0;              // CheckRank bits of the lines that give check
    Square         lineChecker[kLineDirection]; // the checker on each of those lines
    uint8_t        pins = 0;
    for (; aligned; aligned &= aligned - 1) {
        const int      a        = std::countr_zero(aligned);
        const Bitboard blockers = betweenBits[kb][a] & occupied;
        if (!blockers) {
            const int line = pairLine[kb][a];
            checkRanks |= 1u << CheckRank(line);
            lineChecker[line] = SquareOfBit(a);
        } else if (!(blockers & (blockers - 1)) && (blockers & own)) {
            const int    line     = pairLine[kb][a];
            const Square pinned   = SquareOfBit(std::countr_zero(blockers));
            pinDirection[pinned]  = kLineOffsets[line];
            pinnedSquares[pins++] = pinned;
        }
    }
    pinnedCount = pins;
    for (; checkRanks; checkRanks &= checkRanks - 1) {
        const int line = LineOfCheckRank(std::countr_zero(checkRanks));
        RecordCheck(lineChecker[line], kLineOffsets[line]);
    }
}

} // namespace

[[gnu::hot]] void FindChecksAndPins() {
    const uint8_t s = sideToMove;
    const uint8_t o = Opponent(s);
    const Square  k = kingSquare[s];

    // Clear the records and the pins set by the previous call (no other square holds one)
    checkers[0].direction = checkers[1].direction = 0;
    checkCount                                    = 0;
    for (int i = 0; i < pinnedCount; ++i) pinDirection[pinnedSquares[i]] = 0;
    pinnedCount = 0;
    if (k == kNoSquare) return; // no king: nothing gives check and nothing is pinned

    // Sliders: a line to the king holding one piece of the enemy's gives check, one
    // of the king's side followed by an enemy slider pins it
    const int      kb      = BitOf(k);
    const Bitboard enemy   = colourBits[o];
    const Bitboard queens  = kindBits[KindSlot(kQueen)];
    const Bitboard aligned = ((diagonalLines[kb] & (kindBits[KindSlot(kBishop)] | queens))
                                 | (orthogonalLines[kb] & (kindBits[KindSlot(kRook)] | queens)))
        & enemy;
    const Bitboard knights = knightBits[kb] & kindBits[KindSlot(kKnight)] & enemy;
    const Bitboard pawns   = pawnAttackerBits[o][kb] & kindBits[KindSlot(kPawn)] & enemy;
    if (aligned) SliderChecksAndPins(kb, aligned, colourBits[s]);

    // Knights, then pawns, which only give check
    if (knights | pawns) {
        RecordStepChecks(knights, knightTargets[k]);
        RecordStepChecks(pawns, pawnCaptureTargets[s][k]);
    }
}

} // namespace quorvel
