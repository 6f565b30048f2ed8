#include "eval/legal.h"

#include <initializer_list>

#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "position/bitboards.h"
#include "position/move.h"

namespace quorvel {

namespace {

bool Allowed(int16_t pin, int16_t d) {
    return pin == 0 || pin == d || pin == -d;
}
bool PinAllowsPush(int16_t pin) {
    return pin == 0 || pin == kUp || pin == -kUp;
}

bool Reachable(Piece p, uint8_t s) {
    return p == kEmpty || IsPieceOf(p, Opponent(s));
}

bool CanCastle() {
    const uint8_t s = sideToMove, o = Opponent(s);
    const uint8_t rights = castleRights[pathLength];
    const bool    white  = s == kWhite;
    const Square  f = white ? kF1 : kF8, g = white ? kG1 : kG8;
    const Square  d = white ? kD1 : kD8, c = white ? kC1 : kC8, b = white ? kB1 : kB8;
    if ((rights & (white ? kWhiteShort : kBlackShort)) && board[f] == kEmpty && board[g] == kEmpty
        && !IsAttacked(f, o) && !IsAttacked(g, o))
        return true;
    return (rights & (white ? kWhiteLong : kBlackLong)) && board[b] == kEmpty && board[c] == kEmpty
        && board[d] == kEmpty && !IsAttacked(d, o) && !IsAttacked(c, o);
}

bool PieceCanMove(const PieceEntry& e, uint8_t s) {
    const Square  q   = e.square;
    const Piece   p   = e.piece;
    const int16_t pin = pinDirection[q];
    if (p & kPawn) return PawnCanMove(q);
    if (p & kKing) return KingCanMove(q);
    if (p & kKnight) {
        if (pin != 0) return false;
        for (int i = 0; i < kKnightSlots && knightTargets[q][i] != kNoSquare; ++i)
            if (Reachable(board[knightTargets[q][i]], s)) return true;
        return false;
    }
    for (int i = 0; i < kRayDirections; ++i) {
        if ((p & kDiagonalMover) && Allowed(pin, diagonalDirections[i])) {
            const Square t = diagonalRays[q][i][0];
            if (t != kNoSquare && Reachable(board[t], s)) return true;
        }
        if ((p & kOrthogonalMover) && Allowed(pin, orthogonalDirections[i])) {
            const Square t = orthogonalRays[q][i][0];
            if (t != kNoSquare && Reachable(board[t], s)) return true;
        }
    }
    return false;
}

inline constexpr int      kRankShift = 8; // bit numbers from a square to the one a rank higher
inline constexpr Bitboard kThirdRank = Bitboard(0xFF) << (2 * kRankShift); // rank 3's bits
inline constexpr Bitboard kSixthRank = Bitboard(0xFF) << (5 * kRankShift); // rank 6's bits

// The pieces of the side to move that FindChecksAndPins found pinned.
Bitboard PinnedBits() {
    Bitboard pinned = 0;
    for (int i = 0; i < pinnedCount; ++i) pinned |= squareBits[pinnedSquares[i]];
    return pinned;
}

// A quick answer for a side not in check that most positions give: a pawn free to step
// forwards onto an empty square, or a knight free to move with a square not its own
// side's to go to. False says only that neither was found.
bool PawnOrKnightCanMove(uint8_t s) {
    const Bitboard own   = colourBits[s];
    const Bitboard empty = ~(own | colourBits[Opponent(s)]);
    const Bitboard pawns = kindBits[KindSlot(kPawn)] & own;
    // Pawns on the last rank have no square ahead: the shifts leave them out.
    Bitboard steps = s == kWhite ? pawns & (empty >> kRankShift) : pawns & (empty << kRankShift);
    if (steps) {
        if (pinnedCount == 0) return true; // nothing pinned: any step will do
        if (steps & ~PinnedBits()) return true;
        // Only pinned pawns can step: those pinned along their file may
        for (; steps; steps &= steps - 1)
            if (PinAllowsPush(pinDirection[SquareOfBit(std::countr_zero(steps))])) return true;
    }
    for (Bitboard knights = kindBits[KindSlot(kKnight)] & own; knights; knights &= knights - 1) {
        const int bit = std::countr_zero(knights);
        if ((knightBits[bit] & ~own) && pinDirection[SquareOfBit(bit)] == 0) return true;
    }
    return false;
}

} // namespace

bool KingCanMove(Square k) {
    const uint8_t  s = sideToMove, o = Opponent(s);
    const int      kb       = BitOf(k);
    const Bitboard them     = colourBits[o];
    const Bitboard occupied = OccupiedBits();
    // The neighbours on a checking slider's line are left out (CheckLineNeighbours),
    // the others tested with the king where it stands: a slider reaching one of them
    // through the king's square would be a checker, and the neighbour on its line.
    const Bitboard pawns      = kindBits[KindSlot(kPawn)] & them;
    const Bitboard knights    = kindBits[KindSlot(kKnight)] & them;
    const Bitboard kings      = kindBits[KindSlot(kKing)] & them;
    const Bitboard diagonal   = DiagonalMoverBits(o);
    const Bitboard orthogonal = OrthogonalMoverBits(o);
    for (Bitboard to = kingBits[kb] & ~colourBits[s] & ~CheckLineNeighbours(kb); to; to &= to - 1) {
        const int t = std::countr_zero(to);
        if ((pawnAttackerBits[o][t] & pawns) | (knightBits[t] & knights) | (kingBits[t] & kings))
            continue;
        if (!SliderReaches(t, occupied, diagonal, orthogonal)) return true;
    }
    return checkCount == 0 && CanCastle();
}

bool PawnCanMove(Square p) {
    const uint8_t s = sideToMove, o = Opponent(s);
    const int16_t pin = pinDirection[p];
    if (PinAllowsPush(pin) && board[pawnPushTargets[s][p][0]] == kEmpty) return true;
    for (int i = 0; i < 2; ++i) {
        if (!Allowed(pin, pawnCaptureDirections[s][i])) continue;
        const Square t = pawnCaptureTargets[s][p][i];
        if (t == kNoSquare) continue;
        if (t == epSquare[pathLength]) {
            if (board[pawnPushTargets[o][t][0]] == Piece(o | kPawn) && EnPassantIsLegal(p, t))
                return true;
        } else if (IsPieceOf(board[t], o)) {
            return true;
        }
    }
    return false;
}

namespace {

// The tests for a single check take the own pieces that may answer it, the king and
// the pinned pieces left out. A pinned piece moves only along the line through its
// king and its pinner; the checker is not the pinner (the pinned piece shields the
// king from it) and stands off that line, and a slider's check line meets it only at
// the king, so no move of a pinned piece takes the checker or steps in.
Bitboard CheckAnswerers() {
    return colourBits[sideToMove] & ~kindBits[KindSlot(kKing)] & ~PinnedBits();
}

// Whether a pawn, knight or slider of mine takes the checker, or a pawn of the side
// takes the checking pawn en passant.
bool CaptureChecker(Bitboard mine) {
    const uint8_t s = sideToMove, o = Opponent(s);
    const Square  c  = checkers[0].square;
    const int     cb = BitOf(c);
    if ((pawnAttackerBits[s][cb] & kindBits[KindSlot(kPawn)] & mine)
        | (knightBits[cb] & kindBits[KindSlot(kKnight)] & mine))
        return true;
    const Bitboard sliders
        = kindBits[KindSlot(kBishop)] | kindBits[KindSlot(kRook)] | kindBits[KindSlot(kQueen)];
    if ((sliders & mine)
        && SliderReaches(
            cb, OccupiedBits(), DiagonalMoverBits(s) & mine, OrthogonalMoverBits(s) & mine))
        return true;
    // En passant of the checking pawn
    const Square behind = Square(s == kWhite ? c + kUp : c - kUp);
    if (epSquare[pathLength] == behind && board[c] == Piece(o | kPawn)) {
        for (Square f : { Square(c + 1), Square(c - 1) })
            if (board[f] == Piece(s | kPawn) && Allowed(pinDirection[f], int16_t(behind - f))
                && EnPassantIsLegal(f, behind))
                return true;
    }
    return false;
}

// Whether a pawn, knight or slider of mine steps between the king and a checking slider.
bool BlockCheck(Bitboard mine) {
    const uint8_t s = sideToMove;
    if (checkers[0].direction == 0) return false;
    const Bitboard between = betweenBits[BitOf(kingSquare[s])][BitOf(checkers[0].square)];
    if (!between) return false; // the checker stands next to the king
    // Pawns that step in, by a single or a double step
    const Bitboard occupied = OccupiedBits();
    const Bitboard empty    = ~occupied;
    const Bitboard pawns    = kindBits[KindSlot(kPawn)] & mine;
    const Bitboard single   = (s == kWhite ? pawns << kRankShift : pawns >> kRankShift) & empty;
    const Bitboard twice    = single & (s == kWhite ? kThirdRank : kSixthRank);
    const Bitboard doubles  = (s == kWhite ? twice << kRankShift : twice >> kRankShift) & empty;
    if ((single | doubles) & between) return true;
    // Knights and sliders that step in
    for (Bitboard bb = kindBits[KindSlot(kKnight)] & mine; bb; bb &= bb - 1)
        if (knightBits[std::countr_zero(bb)] & between) return true;
    const Bitboard diagonal   = DiagonalMoverBits(s) & mine,
                   orthogonal = OrthogonalMoverBits(s) & mine;
    if (!(diagonal | orthogonal)) return false;
    for (Bitboard bb = between; bb; bb &= bb - 1)
        if (SliderReaches(std::countr_zero(bb), occupied, diagonal, orthogonal)) return true;
    return false;
}

} // namespace

bool CanCaptureChecker() {
    return CaptureChecker(CheckAnswerers());
}

bool CanBlockCheck() {
    return BlockCheck(CheckAnswerers());
}

namespace {

// HasLegalMove for a side in check, kept out of the common path's frame. A capture or
// a block, found with a few masks, answers most checks of the capture search; the
// king's steps, each asking the sliders, come last.
[[gnu::noinline]] bool HasEvasion() {
    if (checkCount == 1) {
        const Bitboard mine = CheckAnswerers();
        if (CaptureChecker(mine) || BlockCheck(mine)) return true;
    }
    return KingCanMove(kingSquare[sideToMove]);
}

// HasLegalMove out of check when no pawn step or knight move was found.
[[gnu::noinline]] bool AnyPieceCanMove() {
    const uint8_t s = sideToMove;
    // No test changes anything and the answer is whether any piece can move, so the
    // order is free: a king's test looks for attacks on its neighbours along every
    // line, the others' tests read a few squares, so kings are asked last.
    const PieceEntry* const pieces = pieceList[s];
    const int               n      = pieceCount[s];
    for (int i = 0; i < n; ++i)
        if (!(pieces[i].piece & kKing) && PieceCanMove(pieces[i], s)) return true;
    for (int i = 0; i < n; ++i)
        if ((pieces[i].piece & kKing) && PieceCanMove(pieces[i], s)) return true;
    return false;
}

} // namespace

// Flattened: where the link-time optimiser sees its body, the check and pin search is
// compiled into this function, run at every capture-search node, and the call and
// frame of its own are saved; the helpers marked noinline stay calls.
[[gnu::hot, gnu::flatten]] bool HasLegalMove() {
    FindChecksAndPins();
    if (checkCount != 0) return HasEvasion();
    return PawnOrKnightCanMove(sideToMove) || AnyPieceCanMove();
}

} // namespace quorvel
