#include "movegen/attacks.h"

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

// The bitboards choose the lines that hold a slider of the colour (and IsAttacked the
// knights' squares worth reading); the walk along a line reads the mailbox. So the
// generator's tests that lift pieces of board[] for a moment (never a slider or knight
// of the attacking colour) get the answer of the board they made.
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

bool IsAttacked(Square q, uint8_t colour) {
    const uint8_t c = NormaliseColour(colour);
    if (!IsPlayingSquare(q)) return false; // the tables of other cells are empty
    // 1. Sliders
    if (SliderAttacks(q, c)) return true;
    // 2. Knights
    const Piece knight = Piece(kKnight | c);
    if (knightBits[BitOf(q)] & kindBits[KindSlot(kKnight)] & colourBits[c])
        for (int i = 0; i < kKnightSlots && knightTargets[q][i] != kNoSquare; ++i)
            if (board[knightTargets[q][i]] == knight) return true;
    // 3. King
    const Piece king = Piece(kKing | c);
    for (int i = 0; i < kRayDirections; ++i) {
        if (diagonalRays[q][i][0] != kNoSquare && board[diagonalRays[q][i][0]] == king) return true;
        if (orthogonalRays[q][i][0] != kNoSquare && board[orthogonalRays[q][i][0]] == king)
            return true;
    }
    // 4. Pawns
    const Piece pawn = Piece(kPawn | c);
    for (int k = 0; k < 2; ++k) {
        const Square from = pawnCaptureTargets[Opponent(c)][q][k];
        if (from != kNoSquare && board[from] == pawn) return true;
    }
    return false;
}

void FindChecksAndPins() {
    const uint8_t s = sideToMove;
    const uint8_t o = Opponent(s);
    const Square  k = kingSquare[s];

    // 1. Clear the records and the pins set by the previous call (no other square holds one)
    checkers[0].direction = checkers[1].direction = 0;
    checkCount                                    = 0;
    for (int i = 0; i < pinnedCount; ++i) pinDirection[pinnedSquares[i]] = 0;
    pinnedCount = 0;
    if (k == kNoSquare) return; // no king: nothing gives check and nothing is pinned

    // 2. Sliders: checks and pins, only along lines that hold an enemy slider of their kind
    const int            kb            = BitOf(k);
    const Bitboard       occupied      = OccupiedBits();
    const Bitboard       own           = colourBits[s];
    const Bitboard       sliders[2]    = { DiagonalMoverBits(o), OrthogonalMoverBits(o) };
    const int16_t* const directions[2] = { diagonalDirections, orthogonalDirections };
    const bool aligned = (diagonalLines[kb] & sliders[0]) || (orthogonalLines[kb] & sliders[1]);
    for (int i = 0; aligned && i < kRayDirections; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            const int      line = kind * kRayDirections + i;
            const Bitboard ray  = lineRays[kb][line];
            if (!(ray & sliders[kind])) continue;
            const Bitboard onRay = ray & occupied;
            const int      first = NearestBit(onRay, line);
            const Bitboard bit   = Bitboard(1) << first;
            if (bit & sliders[kind]) {
                RecordCheck(SquareOfBit(first), directions[kind][i]);
            } else if (bit & own) {
                const Bitboard behind = onRay & ~bit;
                if (behind && (sliders[kind] >> NearestBit(behind, line) & 1)) {
                    const Square pinned          = SquareOfBit(first);
                    pinDirection[pinned]         = directions[kind][i];
                    pinnedSquares[pinnedCount++] = pinned;
                }
            }
        }
    }

    // 3. Knights
    if (knightBits[kb] & kindBits[KindSlot(kKnight)] & colourBits[o]) {
        const Piece knight = Piece(kKnight | o);
        for (int i = 0; i < kKnightSlots && knightTargets[k][i] != kNoSquare; ++i)
            if (board[knightTargets[k][i]] == knight) RecordCheck(knightTargets[k][i], 0);
    }

    // 4. Pawns
    const Piece pawn = Piece(kPawn | o);
    for (int j = 0; j < 2; ++j) {
        const Square from = pawnCaptureTargets[s][k][j];
        if (from != kNoSquare && board[from] == pawn) RecordCheck(from, 0);
    }
}

} // namespace quorvel
