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

// Whether the first piece along one of the rays from sq is a slider of the side moving
// along that line, with its pin allowing the line.
bool OwnSliderReaches(Square sq, uint8_t s) {
    const int            bit        = BitOf(sq);
    const Bitboard       occupied   = OccupiedBits();
    const Bitboard       sliders[2] = { DiagonalMoverBits(s), OrthogonalMoverBits(s) };
    const Bitboard       lines[2]   = { diagonalLines[bit], orthogonalLines[bit] };
    const int16_t* const dirs[2]    = { diagonalDirections, orthogonalDirections };
    for (int kind = 0; kind < 2; ++kind) {
        if (!(lines[kind] & sliders[kind])) continue;
        for (int i = 0; i < kRayDirections; ++i) {
            const int      line = kind * kRayDirections + i;
            const Bitboard ray  = lineRays[bit][line];
            if (!(ray & sliders[kind])) continue;
            const int first = NearestBit(ray & occupied, line);
            if (((sliders[kind] >> first) & 1)
                && Allowed(pinDirection[SquareOfBit(first)], dirs[kind][i]))
                return true;
        }
    }
    return false;
}

// Whether a knight of the side, not pinned, stands a knight's move from sq.
bool OwnKnightReaches(Square sq, uint8_t s) {
    if (!(knightBits[BitOf(sq)] & kindBits[KindSlot(kKnight)] & colourBits[s])) return false;
    for (int i = 0; i < kKnightSlots && knightTargets[sq][i] != kNoSquare; ++i) {
        const Square t = knightTargets[sq][i];
        if (board[t] == Piece(s | kKnight) && pinDirection[t] == 0) return true;
    }
    return false;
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

inline constexpr int kRankShift = 8; // bit numbers from a square to the one a rank higher

// A quick answer for a side not in check that most positions give: a pawn free to step
// forwards onto an empty square, or a knight free to move with a square not its own
// side's to go to. False says only that neither was found.
bool PawnOrKnightCanMove(uint8_t s) {
    const Bitboard own   = colourBits[s];
    const Bitboard empty = ~(own | colourBits[Opponent(s)]);
    const Bitboard pawns = kindBits[KindSlot(kPawn)] & own;
    // Pawns on the last rank have no square ahead: the shifts leave them out.
    Bitboard steps = s == kWhite ? pawns & (empty >> kRankShift) : pawns & (empty << kRankShift);
    if (steps && pinnedCount == 0) return true; // nothing pinned: any step will do
    for (; steps; steps &= steps - 1)
        if (PinAllowsPush(pinDirection[SquareOfBit(std::countr_zero(steps))])) return true;
    for (Bitboard knights = kindBits[KindSlot(kKnight)] & own; knights; knights &= knights - 1) {
        const int bit = std::countr_zero(knights);
        if ((knightBits[bit] & ~own) && pinDirection[SquareOfBit(bit)] == 0) return true;
    }
    return false;
}

} // namespace

bool KingCanMove(Square k) {
    const uint8_t s = sideToMove, o = Opponent(s);
    const int16_t d0 = checkers[0].direction, d1 = checkers[1].direction;
    for (int i = 0; i < 8; ++i) {
        const int16_t m = i < 4 ? orthogonalDirections[i] : diagonalDirections[i - 4];
        const Square  t = i < 4 ? orthogonalRays[k][i][0] : diagonalRays[k][i - 4][0];
        if (t == kNoSquare) continue;
        if (board[t] == kEmpty) {
            if (m == d0 || m == -d0 || m == d1 || m == -d1) continue;
            if (!AttackedByBitboards(t, o)) return true;
        } else if (IsPieceOf(board[t], o)) {
            if (-m == d0 || -m == d1) continue;
            if (!AttackedByBitboards(t, o)) return true;
        }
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

bool CanCaptureChecker() {
    const uint8_t s = sideToMove, o = Opponent(s);
    const Square  c = checkers[0].square;
    // Pawns that capture the checker
    for (int j = 0; j < 2; ++j) {
        const Square f = pawnCaptureTargets[o][c][j];
        if (f != kNoSquare && board[f] == Piece(s | kPawn)
            && Allowed(pinDirection[f], int16_t(c - f)))
            return true;
    }
    // En passant of the checking pawn
    const Square behind = Square(s == kWhite ? c + kUp : c - kUp);
    if (epSquare[pathLength] == behind && board[c] == Piece(o | kPawn)) {
        for (Square f : { Square(c + 1), Square(c - 1) })
            if (board[f] == Piece(s | kPawn) && Allowed(pinDirection[f], int16_t(behind - f))
                && EnPassantIsLegal(f, behind))
                return true;
    }
    // Knights and sliders that capture the checker
    return OwnKnightReaches(c, s) || OwnSliderReaches(c, s);
}

bool CanBlockCheck() {
    const uint8_t s   = sideToMove;
    const Square  k   = kingSquare[s];
    const int16_t d   = checkers[0].direction;
    const Square  c   = checkers[0].square;
    const Square* ray = nullptr;
    for (int i = 0; i < kRayDirections; ++i) {
        if (diagonalDirections[i] == d) ray = diagonalRays[k][i];
        if (orthogonalDirections[i] == d) ray = orthogonalRays[k][i];
    }
    if (ray == nullptr) return false;
    const int16_t back = s == kWhite ? int16_t(-kUp) : kUp;
    const Piece   pawn = Piece(s | kPawn);
    for (int j = 0; ray[j] != kNoSquare && ray[j] != c; ++j) {
        const Square sq = ray[j];
        // Pawns that step in, by a single or a double step
        const Square one = Square(sq + back);
        if (board[one] == pawn && PinAllowsPush(pinDirection[one])) return true;
        const Square two = Square(sq + 2 * back);
        if (RankOf(sq) == (s == kWhite ? 4 : 5) && board[one] == kEmpty && board[two] == pawn
            && PinAllowsPush(pinDirection[two]))
            return true;
        // Knights and sliders that step in
        if (OwnKnightReaches(sq, s) || OwnSliderReaches(sq, s)) return true;
    }
    return false;
}

namespace {

// HasLegalMove for a side in check, kept out of the common path's frame.
[[gnu::noinline]] bool HasEvasion() {
    const uint8_t s = sideToMove;
    if (checkCount == 1) {
        const CheckRecord& ch = checkers[0];
        if (CanCaptureChecker()) return true;
        if (ch.direction != 0 && Square(kingSquare[s] + ch.direction) != ch.square
            && CanBlockCheck())
            return true;
    }
    return KingCanMove(kingSquare[s]);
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

[[gnu::hot]] bool HasLegalMove() {
    FindChecksAndPins();
    if (checkCount != 0) return HasEvasion();
    return PawnOrKnightCanMove(sideToMove) || AnyPieceCanMove();
}

} // namespace quorvel
