#include "movegen/generate.h"

#include <cstdio>
#include <initializer_list>
#include <type_traits>

#include "base/report.h"
#include "movegen/attacks.h"
#include "movegen/move_list.h"
#include "position/bitboards.h"

namespace quorvel {

namespace {

// The moves go straight into an open list block, which has room for all a call can
// write (see kMoveBlockCapacity); the count is cut to kMaxGeneratedMoves at the end.
// Each function that writes moves takes the next free place in the block and returns
// the one after its moves: a pointer passed by value stays in a register, where one
// kept in memory would be reloaded after every move written.
[[gnu::always_inline]] inline Move* Put(
    Move* out, Square from, Square to, Piece captured, Piece promotion, uint8_t flags) {
    *out = Move { from, to, captured, promotion, flags };
    return out + 1;
}

inline constexpr Bitboard kFileA             = 0x0101010101010101; // the bit squares of the a-file
inline constexpr Bitboard kFileH             = kFileA << 7;
inline constexpr Bitboard kSecondRank        = Bitboard(0xFF) << 8; // the bit squares of rank 2
inline constexpr int      kLongDiagonalStep  = 9; // bit numbers to the square up and right
inline constexpr int      kShortDiagonalStep = 7; // bit numbers to the square up and left
inline constexpr Bitboard kSeventhRank       = Bitboard(0xFF) << 48;

uint8_t moverColour; // the colour whose moves the current generator call writes
uint8_t enemyColour; // the other colour

bool Allowed(int16_t pin, int16_t d) {
    return pin == 0 || pin == d || pin == -d;
}
bool PinAllowsPush(int16_t pin) {
    return pin == 0 || pin == kUp || pin == -kUp;
}
bool OnSeventhRank(Square sq) {
    return RankOf(sq) == (moverColour == kWhite ? 7 : 2);
}

// The four promotions in the order queen, knight, rook, bishop.
Move* AddPromotions(Move* out, Square from, Square to, Piece captured, uint8_t flags) {
    for (Piece kind : { kQueen, kKnight, kRook, kBishop })
        out = Put(out, from, to, captured, Piece(moverColour | kind), flags);
    return out;
}

Move* AddPawnCapture(Move* out, Square from, Square to) {
    if (OnSeventhRank(from))
        return AddPromotions(out, from, to, board[to], kFlagCapture | kFlagPromotion);
    return Put(out, from, to, board[to], kEmpty, kFlagCapture);
}

// The squares a pawn of the colour on the square bit attacks.
Bitboard PawnAttacks(Bitboard bit, uint8_t colour) {
    if (colour == kWhite)
        return ((bit & ~kFileH) << kLongDiagonalStep) | ((bit & ~kFileA) << kShortDiagonalStep);
    return ((bit & ~kFileH) >> kShortDiagonalStep) | ((bit & ~kFileA) >> kLongDiagonalStep);
}

// A pawn's captures, en-passant captures included, in the order of pawnCaptureTargets.
// targets holds the enemy pieces and the en-passant square: a pawn attacking none of
// them has nothing to do. The colour and the en-passant square come as arguments, as
// they would be read again from the globals after every move written. Inlined into
// both callers: a call per pawn costs about as much as the body.
[[gnu::always_inline]] inline Move* PawnCaptureMoves(
    Move* out, Square q, uint8_t own, Square ep, Bitboard targets) {
    if (!(PawnAttacks(squareBits[q], own) & targets)) return out;
    const int16_t pin   = pinDirection[q];
    const uint8_t enemy = Opponent(own);
    for (int k = 0; k < 2; ++k) {
        if (pin != 0 && !Allowed(pin, pawnCaptureDirections[own][k])) continue;
        const Square h = pawnCaptureTargets[own][q][k];
        if (h == kNoSquare) continue;
        if (h == ep) {
            // The square behind the double-pushed pawn, when its capture is possible.
            if (board[pawnPushTargets[enemy][h][0]] == Piece(enemy | kPawn)
                && EnPassantIsLegal(q, h))
                out = Put(out, q, h, Piece(enemy | kPawn), kEmpty, kFlagEnPassant | kFlagCapture);
        } else if (IsPieceOf(board[h], enemy)) {
            out = AddPawnCapture(out, q, h);
        }
    }
    return out;
}

[[gnu::always_inline]] inline Move* PawnMoves(
    Move* out, Square q, uint8_t own, Square ep, Bitboard targets) {
    if (PinAllowsPush(pinDirection[q])) {
        const Square t = pawnPushTargets[own][q][0];
        if (board[t] == kEmpty) {
            if (OnSeventhRank(q))
                out = AddPromotions(out, q, t, kEmpty, kFlagPromotion);
            else
                out = Put(out, q, t, kEmpty, kEmpty, 0);
            const Square t2 = pawnPushTargets[own][q][1];
            if (t2 != kNoSquare && board[t2] == kEmpty)
                out = Put(out, q, t2, kEmpty, kEmpty, kFlagDoublePush);
        }
    }
    return PawnCaptureMoves(out, q, own, ep, targets);
}

// A knight's moves in the order of knightTargets (knightDirections with the steps off
// the board left out): the board's two border rows and its border columns stop every
// step that would leave it, so the steps need no table.
Move* KnightMoves(Move* out, Square q, uint8_t enemy) {
    if (pinDirection[q] != 0) return out;
    for (const int16_t d : knightDirections) {
        const Square t = Square(q + d);
        const Piece  p = board[t];
        if (p == kEmpty)
            out = Put(out, q, t, kEmpty, kEmpty, 0);
        else if (IsPieceOf(p, enemy))
            out = Put(out, q, t, p, kEmpty, kFlagCapture);
    }
    return out;
}

// A knight's captures; the test for anything to take is inlined where it is called.
[[gnu::noinline]] Move* KnightTakes(Move* out, Square q, uint8_t enemy) {
    for (const int16_t d : knightDirections) {
        const Square t = Square(q + d);
        const Piece  p = board[t];
        if (IsPieceOf(p, enemy)) out = Put(out, q, t, p, kEmpty, kFlagCapture);
    }
    return out;
}

[[gnu::always_inline]] inline Move* KnightCaptures(
    Move* out, Square q, Bitboard enemyBits, uint8_t enemy) {
    if (pinDirection[q] != 0 || !(knightBits[BitOf(q)] & enemyBits)) return out;
    return KnightTakes(out, q, enemy);
}

// The directions of the eight lines of lineRays: the diagonal movers' lines 0-3, the
// orthogonal movers' lines 4-7.
inline constexpr int16_t kLineDirections[kLineDirection] = { 17, 15, -15, -17, 16, -16, 1, -1 };
static_assert(kLineDirections[0] == diagonalDirections[0]
    && kLineDirections[3] == diagonalDirections[3]
    && kLineDirections[kRayDirections] == orthogonalDirections[0]
    && kLineDirections[kLineDirection - 1] == orthogonalDirections[3]);

// The number of squares along each line from each bit square to the edge of the board,
// for the lines of lineRays.
struct RayLengths {
    uint8_t squares[kBitSquares][kLineDirection];
};

constexpr RayLengths MakeRayLengths() {
    constexpr int kLast = 7; // the last file and rank number of the bit squares
    RayLengths    r {};
    for (int bit = 0; bit < kBitSquares; ++bit) {
        const int f = bit & 7, k = bit >> 3;
        const int up = kLast - k, right = kLast - f;
        const int n[kLineDirection] = { up < right ? up : right, up < f ? up : f,
            k < right ? k : right, k < f ? k : f, up, k, right, f };
        for (int line = 0; line < kLineDirection; ++line) r.squares[bit][line] = uint8_t(n[line]);
    }
    return r;
}

inline constexpr RayLengths kRayLengths = MakeRayLengths();
static_assert(kRayLengths.squares[0][0] == 7 && kRayLengths.squares[0][3] == 0
    && kRayLengths.squares[63][3] == 7 && kRayLengths.squares[7][1] == 7);

// The moves along one line of a slider: each empty square up to the first piece, then
// that piece when it is an enemy, in order of distance. The first piece comes from the
// bitboards, and the ray lengths tell how many empty squares lie before it, so those
// are written without reading them. Nothing when the pin forbids the line.
template <int Line>
[[gnu::always_inline]] inline Move* SliderLine(
    Move* out, Square q, int qb, Bitboard occupied, uint8_t enemy, int16_t pin) {
    if (pin != 0 && !Allowed(pin, kLineDirections[Line])) return out;
    const int length = kRayLengths.squares[qb][Line];
    if (length == 0) return out;
    const Bitboard onRay = lineRays[qb][Line] & occupied;
    const int16_t  d     = kLineDirections[Line];
    int            empty = length;
    int            first = 0;
    if (onRay) {
        first = NearestBit(onRay, Line);
        empty = length - kRayLengths.squares[first][Line] - 1;
    }
    Square t = q;
    for (int j = 0; j < empty; ++j) {
        t   = Square(t + d);
        out = Put(out, q, t, kEmpty, kEmpty, 0);
    }
    if (!onRay) return out;
    t             = Square(t + d);
    const Piece p = board[t];
    return IsPieceOf(p, enemy) ? Put(out, q, t, p, kEmpty, kFlagCapture) : out;
}

// The capture along one line of a slider, if the first piece on it is an enemy and the
// pin allows the line. The line number is a template argument, so the bit scan's
// direction is known when the code is compiled.
template <int Line>
[[gnu::always_inline]] inline Move* LineCapture(
    Move* out, Square q, int qb, Bitboard occupied, Bitboard enemy, int16_t pin) {
    const Bitboard ray = lineRays[qb][Line];
    if (!(ray & enemy)) return out;
    const int first = NearestBit(ray & occupied, Line);
    if (!((enemy >> first) & 1)) return out;
    if (pin != 0 && !Allowed(pin, kLineDirections[Line])) return out;
    const Square t = SquareOfBit(first);
    return Put(out, q, t, board[t], kEmpty, kFlagCapture);
}

// Applies a line's step to the four lines from First on, in line order; the step
// receives the line number as a compile-time constant, so each line's code is fixed
// when compiled.
template <int First, typename Step>
[[gnu::always_inline]] inline Move* OverFourLines(Move* out, Step step) {
    out = step(out, std::integral_constant<int, First> {});
    out = step(out, std::integral_constant<int, First + 1> {});
    out = step(out, std::integral_constant<int, First + 2> {});
    return step(out, std::integral_constant<int, First + 3> {});
}

// A slider's captures: the first piece along each line the pin allows, found with a bit
// scan, when it is an enemy; in the order of SliderLine.
Move* SliderCaptures(Move* out, Square q, Piece piece, Bitboard occupied, Bitboard enemy) {
    const int     qb  = BitOf(q);
    const int16_t pin = pinDirection[q];
    const auto    step
        = [&](Move* at, auto line) { return LineCapture<line()>(at, q, qb, occupied, enemy, pin); };
    if (piece & kDiagonalMover) out = OverFourLines<0>(out, step);
    if (piece & kOrthogonalMover) out = OverFourLines<kRayDirections>(out, step);
    return out;
}

// A slider's moves, line by line. A slider whose neighbours along its lines all hold
// pieces of its own side (as in the opening) has none.
Move* SliderMoves(Move* out, Square q, Piece piece, Bitboard occupied, uint8_t enemy) {
    const int      qb    = BitOf(q);
    const Bitboard lines = ((piece & kDiagonalMover) ? diagonalLines[qb] : 0)
        | ((piece & kOrthogonalMover) ? orthogonalLines[qb] : 0);
    if (!(kingBits[qb] & lines & ~colourBits[Opponent(enemy)])) return out;
    const int16_t pin = pinDirection[q];
    const auto    step
        = [&](Move* at, auto line) { return SliderLine<line()>(at, q, qb, occupied, enemy, pin); };
    if (piece & kDiagonalMover) out = OverFourLines<0>(out, step);
    if (piece & kOrthogonalMover) out = OverFourLines<kRayDirections>(out, step);
    return out;
}

// The king's steps: the orthogonal directions, then the diagonal ones. The board's
// border cells (kOffBoard) stop the steps that would leave it, so none needs a table.
inline constexpr int16_t kKingSteps[8] = { 16, -16, 1, -1, 17, 15, -15, -17 };
static_assert(kKingSteps[0] == orthogonalDirections[0] && kKingSteps[3] == orthogonalDirections[3]
    && kKingSteps[4] == diagonalDirections[0] && kKingSteps[7] == diagonalDirections[3]);

// The pieces of one colour that attack squares, as bitboards, read once for the tests
// of a king's destinations.
struct Attackers {
    Bitboard diagonal;   // bishops and queens
    Bitboard orthogonal; // rooks and queens
    Bitboard knights;
    Bitboard kings;
    Bitboard pawns;
    uint8_t  colour;
};

Attackers AttackersOf(uint8_t colour) {
    const Bitboard own = colourBits[colour];
    return Attackers { DiagonalMoverBits(colour), OrthogonalMoverBits(colour),
        kindBits[KindSlot(kKnight)] & own, kindBits[KindSlot(kKing)] & own,
        kindBits[KindSlot(kPawn)] & own, colour };
}

// Whether one of the attackers' sliders reaches the bit square when the board holds
// the pieces of occupied.
[[gnu::always_inline]] inline bool SlidersReach(int bit, Bitboard occupied, const Attackers& a) {
    return SliderReaches(bit, occupied, a.diagonal, a.orthogonal);
}

// The squares the attackers' pawns, knights and kings attack.
Bitboard StepAttacks(const Attackers& a) {
    Bitboard attacked = PawnAttacks(a.pawns, a.colour);
    for (Bitboard bb = a.knights; bb; bb &= bb - 1) attacked |= knightBits[std::countr_zero(bb)];
    for (Bitboard bb = a.kings; bb; bb &= bb - 1) attacked |= kingBits[std::countr_zero(bb)];
    return attacked;
}

// Whether one of the attackers reaches the playing square sq when the board holds the
// pieces of occupied and the steppers attack the squares of stepped: IsAttacked's
// answer, from the bitboards alone, so a king's own square can be left out of occupied
// to test its moves with the king lifted.
[[gnu::always_inline]] inline bool AttackedOn(
    Square sq, Bitboard occupied, Bitboard stepped, const Attackers& a) {
    const int bit = BitOf(sq);
    return ((stepped >> bit) & 1) || SlidersReach(bit, occupied, a);
}

// The king's steps of kKingSteps in bit numbers.
inline constexpr int kKingBitSteps[8] = { 8, -8, 1, -1, 9, 7, -7, -9 };
static_assert([] {
    constexpr Square kCentre = MakeSquare(5, 4); // a square with all eight neighbours
    for (int i = 0; i < 8; ++i)
        if (BitOf(Square(kCentre + kKingSteps[i])) - BitOf(kCentre) != kKingBitSteps[i])
            return false;
    return true;
}());
inline constexpr int kBitMask = kBitSquares - 1;

// Puts the king's steps to the open neighbours (a mask) that no enemy slider reaches
// through occupied, in step order; the king's moves and its captures share it. Each
// neighbour is found by its bit number taken modulo 64: a step off the board or across
// an edge lands on no neighbour of the king's square. Unrolled, a step not open costs
// a shift and a test.
[[gnu::always_inline]] inline Move* PutKingSteps(
    Move* out, Square k, Bitboard open, Bitboard occupied, const Attackers& enemy) {
    if (!open) return out;
    const int kb = BitOf(k);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const int bit = kb + kKingBitSteps[i];
        if (!((open >> (bit & kBitMask)) & 1) || SlidersReach(bit, occupied, enemy)) continue;
        const Square t = Square(k + kKingSteps[i]);
        const Piece  p = board[t];
        out            = Put(out, k, t, p, kEmpty, p == kEmpty ? 0 : kFlagCapture);
    }
    return out;
}

Move* KingMoves(Move* out, Square k) {
    const Attackers enemy    = AttackersOf(enemyColour);
    const Bitboard  occupied = OccupiedBits();
    const Bitboard  stepped  = StepAttacks(enemy);
    const int       kb       = BitOf(k);
    // The neighbours not the mover's, attacked by no pawn, knight or king and off the
    // check lines. The sliders are asked with the king on its square: one reaching a
    // neighbour through it would be a checker, and the neighbour on its line.
    const Bitboard open
        = kingBits[kb] & ~colourBits[moverColour] & ~stepped & ~CheckLineNeighbours(kb);
    out = PutKingSteps(out, k, open, occupied, enemy);
    if (checkCount != 0) return out;
    const uint8_t rights = castleRights[pathLength];
    const bool    white  = moverColour == kWhite;
    const Square  e = white ? kE1 : kE8, f = white ? kF1 : kF8, g = white ? kG1 : kG8;
    const Square  d = white ? kD1 : kD8, c = white ? kC1 : kC8, bsq = white ? kB1 : kB8;
    if ((rights & (white ? kWhiteShort : kBlackShort)) && board[f] == kEmpty && board[g] == kEmpty
        && !AttackedOn(f, occupied, stepped, enemy) && !AttackedOn(g, occupied, stepped, enemy))
        out = Put(out, e, g, kEmpty, kEmpty, kFlagShortCastle);
    if ((rights & (white ? kWhiteLong : kBlackLong)) && board[bsq] == kEmpty && board[c] == kEmpty
        && board[d] == kEmpty && !AttackedOn(d, occupied, stepped, enemy)
        && !AttackedOn(c, occupied, stepped, enemy))
        out = Put(out, e, c, kEmpty, kEmpty, kFlagLongCastle);
    return out;
}

// King captures, tested with the king lifted off its square; the caller has seen an
// enemy piece next to the king.
[[gnu::noinline]] Move* KingCaptures(Move* out, Square k) {
    const Attackers enemy    = AttackersOf(enemyColour);
    const Bitboard  occupied = OccupiedBits() & ~squareBits[k];
    const Bitboard  stepped  = StepAttacks(enemy);
    const int       kb       = BitOf(k);
    // The enemy neighbours no pawn, knight or king defends, in step order as in KingMoves
    const Bitboard open = kingBits[kb] & colourBits[enemy.colour] & ~stepped;
    return PutKingSteps(out, k, open, occupied, enemy);
}

// Calls add(from) when the first piece along line Line from bit is one of the sliders
// and its pin allows the line, unless the line runs in skipDirection.
template <int Line, typename Add>
[[gnu::always_inline]] inline void OwnSliderOnLine(
    int bit, Bitboard occupied, Bitboard sliders, int16_t skipDirection, Add& add) {
    const Bitboard ray = lineRays[bit][Line];
    if (!(ray & sliders) || kLineDirections[Line] == skipDirection) return;
    const int first = NearestBit(ray & occupied, Line);
    if (!((sliders >> first) & 1)) return;
    const Square from = SquareOfBit(first);
    if (Allowed(pinDirection[from], kLineDirections[Line])) add(from);
}

// The first piece along each ray from sq when it is an own slider moving along that
// line and its pin allows the line, in ray order (diagonals, then orthogonals); calls
// add(from) for each. The ray in skipDirection is left out.
template <typename Add> void OwnSlidersReaching(Square sq, int16_t skipDirection, Add add) {
    const int      bit        = BitOf(sq);
    const Bitboard occupied   = OccupiedBits();
    const Bitboard diagonal   = DiagonalMoverBits(moverColour);
    const Bitboard orthogonal = OrthogonalMoverBits(moverColour);
    if (diagonalLines[bit] & diagonal) {
        OwnSliderOnLine<0>(bit, occupied, diagonal, skipDirection, add);
        OwnSliderOnLine<1>(bit, occupied, diagonal, skipDirection, add);
        OwnSliderOnLine<2>(bit, occupied, diagonal, skipDirection, add);
        OwnSliderOnLine<3>(bit, occupied, diagonal, skipDirection, add);
    }
    if (orthogonalLines[bit] & orthogonal) {
        OwnSliderOnLine<kRayDirections>(bit, occupied, orthogonal, skipDirection, add);
        OwnSliderOnLine<kRayDirections + 1>(bit, occupied, orthogonal, skipDirection, add);
        OwnSliderOnLine<kRayDirections + 2>(bit, occupied, orthogonal, skipDirection, add);
        OwnSliderOnLine<kRayDirections + 3>(bit, occupied, orthogonal, skipDirection, add);
    }
}

// The own knights, not pinned, a knight's move from sq, in the order of knightTargets;
// calls add(from) for each. The board is read only when the bitboards show one.
template <typename Add> void OwnKnightsReaching(Square sq, Add add) {
    if (!(knightBits[BitOf(sq)] & kindBits[KindSlot(kKnight)] & colourBits[moverColour])) return;
    const Piece knight = Piece(moverColour | kKnight);
    for (int i = 0; i < kKnightSlots && knightTargets[sq][i] != kNoSquare; ++i) {
        const Square t = knightTargets[sq][i];
        if (board[t] == knight && pinDirection[t] == 0) add(t);
    }
}

Move* CheckerCaptures(Move* out, Square c, int16_t d) {
    const Piece victim = board[c];
    // Pawns that capture the checker
    for (int j = 0; j < 2; ++j) {
        const Square f = pawnCaptureTargets[enemyColour][c][j];
        if (f == kNoSquare || f == Square(c - d)) continue;
        if (board[f] == Piece(moverColour | kPawn) && Allowed(pinDirection[f], int16_t(c - f)))
            out = AddPawnCapture(out, f, c);
    }
    // En passant of the checking pawn
    const Square behind = Square(moverColour == kWhite ? c + kUp : c - kUp);
    if (epSquare[pathLength] == behind && victim == Piece(enemyColour | kPawn)) {
        for (Square f : { Square(c + 1), Square(c - 1) }) {
            if (board[f] == Piece(moverColour | kPawn)
                && Allowed(pinDirection[f], int16_t(behind - f)) && EnPassantIsLegal(f, behind))
                out = Put(out, f, behind, victim, kEmpty, kFlagEnPassant | kFlagCapture);
        }
    }
    // Knights that capture it
    OwnKnightsReaching(
        c, [&](Square from) { out = Put(out, from, c, victim, kEmpty, kFlagCapture); });
    // Sliders that capture it
    OwnSlidersReaching(c, int16_t(-d),
        [&](Square from) { out = Put(out, from, c, victim, kEmpty, kFlagCapture); });
    return out;
}

const Square* RayTowards(Square k, int16_t d) {
    for (int i = 0; i < kRayDirections; ++i) {
        if (diagonalDirections[i] == d) return diagonalRays[k][i];
        if (orthogonalDirections[i] == d) return orthogonalRays[k][i];
    }
    return nullptr;
}

Move* Interpositions(Move* out, Square k, Square c, int16_t d) {
    const Square* ray = RayTowards(k, d);
    if (ray == nullptr) return out;
    for (int j = 0; ray[j] != kNoSquare && ray[j] != c; ++j) {
        const Square e = ray[j];
        // Pawn pushes onto e, by a single or a double step
        Square f       = pawnPushTargets[enemyColour][e][0];
        bool   double_ = false;
        if (board[f] == kEmpty && RankOf(f) == (moverColour == kWhite ? 3 : 6)) {
            f       = pawnPushTargets[enemyColour][f][0];
            double_ = true;
        }
        if (board[f] == Piece(moverColour | kPawn) && PinAllowsPush(pinDirection[f])) {
            if (OnSeventhRank(f))
                out = AddPromotions(out, f, e, kEmpty, kFlagPromotion);
            else
                out = Put(out, f, e, kEmpty, kEmpty, double_ ? kFlagDoublePush : 0);
        }
        // Knights that step onto e
        OwnKnightsReaching(e, [&](Square from) { out = Put(out, from, e, kEmpty, kEmpty, 0); });
        // Sliders that step onto e
        OwnSlidersReaching(e, 0, [&](Square from) { out = Put(out, from, e, kEmpty, kEmpty, 0); });
    }
    return out;
}

// Evasions; nullptr when there are too many checkers to generate anything.
Move* Evasions(Move* out) {
    const Square k = kingSquare[moverColour];
    if (checkCount == 1) {
        const CheckRecord& ch = checkers[0];
        out                   = CheckerCaptures(out, ch.square, ch.direction);
        if (ch.direction != 0 && Square(k + ch.direction) != ch.square)
            out = Interpositions(out, k, ch.square, ch.direction);
        return KingMoves(out, k);
    }
    if (checkCount == 2) return KingMoves(out, k);
    ReportFormat(ReportKind::kError, "Error (times in check): %d\n", int(checkCount));
    return nullptr;
}

// The pawns of the side that may have something to do in GenerateCaptures: those next
// to a target square diagonally forwards, and those about to promote.
Bitboard PawnsWithCaptures(uint8_t side, Bitboard targets) {
    const Bitboard pawns = kindBits[KindSlot(kPawn)] & colourBits[side];
    if (side == kWhite)
        return pawns
            & (((targets >> kLongDiagonalStep) & ~kFileH)
                | ((targets >> kShortDiagonalStep) & ~kFileA) | kSeventhRank);
    return pawns
        & (((targets << kShortDiagonalStep) & ~kFileH) | ((targets << kLongDiagonalStep) & ~kFileA)
            | kSecondRank);
}

// Closes the block from start with the moves up to end as the list.
uint8_t Finish(Move* start, Move* end, Move*& list) {
    int count = int(end - start);
    if (count > kMaxGeneratedMoves) count = kMaxGeneratedMoves;
    Move* const moves = CloseMoveList(start, count);
    if (count > 0) list = moves;
    ++generatorCalls;
    movesGenerated += uint32_t(count);
    return uint8_t(count);
}

// Counting the legal moves without writing them (perft's last ply). The own pieces
// are taken from the bitboards, and each piece's destinations form a set whose size
// is its number of moves: the order of generation does not matter for a count.

inline constexpr int      kRankStep   = 8;    // bit numbers to the square one rank up
inline constexpr Bitboard kFirstRank  = 0xFF; // the bit squares of rank 1
inline constexpr Bitboard kThirdRank  = kFirstRank << (2 * kRankStep);
inline constexpr Bitboard kSixthRank  = kFirstRank << (5 * kRankStep);
inline constexpr Bitboard kEighthRank = kFirstRank << (7 * kRankStep);
static_assert(kSecondRank == kFirstRank << kRankStep && kSeventhRank == kSixthRank << kRankStep);
inline constexpr int kPromotionChoices = 4; // queen, knight, rook, bishop
inline constexpr int kLastBit          = kBitSquares - 1;

// The moves are tallied rank by rank: each byte of a tally holds the number of moves
// found so far onto the squares of one rank. The build targets every x86-64, whose
// first models lack a population count instruction (the library routine the compiler
// would call instead costs a call per set), so the squares of a set are added up in
// pairs, nibbles and bytes, and the bytes of the tally only once at the end.
inline constexpr Bitboard kPairBits     = 0x5555555555555555; // the low bit of each pair
inline constexpr Bitboard kNibbleHalves = 0x3333333333333333; // the low two bits of each nibble
inline constexpr Bitboard kByteHalves   = 0x0F0F0F0F0F0F0F0F; // the low nibble of each byte
inline constexpr Bitboard kOddBytes     = 0x00FF00FF00FF00FF; // the low byte of each 16-bit lane
inline constexpr Bitboard kEveryLane    = 0x0001000100010001; // the low bit of each 16-bit lane
inline constexpr int      kByteBits     = 8;
inline constexpr int      kTopLaneShift = 48;

// A tally byte never overflows: a pawn adds at most three moves to a rank (a push and
// two captures), each counted four times as a promotion, and any other piece at most
// the rank's eight squares; the king's moves are counted apart.
inline constexpr int kPawnMovesOntoARank = 3;
inline constexpr int kTallyByteLimit     = 256;
static_assert((kMaxPiecesPerSide - 1) * kPawnMovesOntoARank * kPromotionChoices < kTallyByteLimit);

// The squares of b per rank, as a tally.
[[gnu::always_inline]] inline Bitboard RankCounts(Bitboard b) {
    b = b - ((b >> 1) & kPairBits);
    b = (b & kNibbleHalves) + ((b >> 2) & kNibbleHalves);
    return (b + (b >> 4)) & kByteHalves;
}

// The sum of a tally's bytes, in 16-bit lanes first, since it may exceed a byte.
[[gnu::always_inline]] inline int TallyTotal(Bitboard tally) {
    tally = (tally & kOddBytes) + ((tally >> kByteBits) & kOddBytes);
    return int((tally * kEveryLane) >> kTopLaneShift);
}

// The squares a slider on bit square b reaches along line Line: the empty squares up to
// the first piece and that piece's square. The ray of the line's last square is empty,
// so that square stands in for the first piece when there is none.
template <int Line> [[gnu::always_inline]] inline Bitboard LineReach(int b, Bitboard occupied) {
    const Bitboard ray      = lineRays[b][Line];
    const Bitboard blockers = ray & occupied;
    const int      first = RayAscends(Line) ? std::countr_zero(blockers | (Bitboard(1) << kLastBit))
                                            : kLastBit - std::countl_zero(blockers | 1);
    return ray ^ lineRays[first][Line];
}

// The squares a slider reaches along its diagonal or its orthogonal lines. When the
// first square of every such line is occupied (as for most sliders in the opening),
// those squares are all it reaches, found without walking a line.
Bitboard DiagonalReach(int b, Bitboard occupied) {
    if (!(kingBits[b] & diagonalLines[b] & ~occupied)) return kingBits[b] & diagonalLines[b];
    return LineReach<0>(b, occupied) | LineReach<1>(b, occupied) | LineReach<2>(b, occupied)
        | LineReach<3>(b, occupied);
}
Bitboard OrthogonalReach(int b, Bitboard occupied) {
    if (!(kingBits[b] & orthogonalLines[b] & ~occupied)) return kingBits[b] & orthogonalLines[b];
    return LineReach<kRayDirections>(b, occupied) | LineReach<kRayDirections + 1>(b, occupied)
        | LineReach<kRayDirections + 2>(b, occupied) | LineReach<kRayDirections + 3>(b, occupied);
}

// The tally of the pawn moves of the pawns of own onto the squares of allowed: single
// and double pushes onto empty squares, captures of the pieces of prey, each promotion
// counted four times. The pushes (onto empty squares) and the captures in one direction
// (onto enemy pieces) never share a square, so they are tallied as one set.
Bitboard PawnTally(Bitboard pawns, uint8_t own, Bitboard empty, Bitboard prey, Bitboard allowed) {
    const bool     white   = own == kWhite;
    const Bitboard single  = (white ? pawns << kRankStep : pawns >> kRankStep) & empty;
    const Bitboard twice   = single & (white ? kThirdRank : kSixthRank);
    const Bitboard doubles = (white ? twice << kRankStep : twice >> kRankStep) & empty & allowed;
    const Bitboard right
        = white ? (pawns & ~kFileH) << kLongDiagonalStep : (pawns & ~kFileH) >> kShortDiagonalStep;
    const Bitboard left
        = white ? (pawns & ~kFileA) << kShortDiagonalStep : (pawns & ~kFileA) >> kLongDiagonalStep;
    const Bitboard pushesAndRight = (single | doubles | (right & prey)) & allowed;
    const Bitboard takesLeft      = left & prey & allowed;
    Bitboard       tally          = RankCounts(pushesAndRight) + RankCounts(takesLeft);
    const Bitboard last           = white ? kEighthRank : kFirstRank;
    if ((pushesAndRight | takesLeft) & last)
        tally += (kPromotionChoices - 1)
            * (RankCounts(pushesAndRight & last) + RankCounts(takesLeft & last));
    return tally;
}

// The en-passant captures, with the tests of PawnCaptureMoves; the own pawns that attack
// the square are those an enemy pawn there would attack.
int CountEnPassant(uint8_t own, Square ep) {
    const uint8_t enemy = Opponent(own);
    if (board[pawnPushTargets[enemy][ep][0]] != Piece(enemy | kPawn)) return 0;
    int n = 0;
    for (Bitboard bb
         = PawnAttacks(squareBits[ep], enemy) & kindBits[KindSlot(kPawn)] & colourBits[own];
         bb; bb &= bb - 1) {
        const Square q = SquareOfBit(std::countr_zero(bb));
        if (Allowed(pinDirection[q], int16_t(ep - q)) && EnPassantIsLegal(q, ep)) ++n;
    }
    return n;
}

// The king's moves not in check, castling included, with the tests of KingMoves.
int CountKingMoves(Square k, uint8_t own, Bitboard occupied) {
    const Attackers enemy   = AttackersOf(Opponent(own));
    const Bitboard  stepped = StepAttacks(enemy);
    int             n       = 0;
    for (Bitboard bb = kingBits[BitOf(k)] & ~colourBits[own]; bb; bb &= bb - 1) {
        const int bit = std::countr_zero(bb);
        n += !((stepped >> bit) & 1) && !SlidersReach(bit, occupied, enemy);
    }
    const uint8_t rights = castleRights[pathLength];
    const bool    white  = own == kWhite;
    const Square  f = white ? kF1 : kF8, g = white ? kG1 : kG8;
    const Square  d = white ? kD1 : kD8, c = white ? kC1 : kC8, bsq = white ? kB1 : kB8;
    if ((rights & (white ? kWhiteShort : kBlackShort)) && board[f] == kEmpty && board[g] == kEmpty
        && !AttackedOn(f, occupied, stepped, enemy) && !AttackedOn(g, occupied, stepped, enemy))
        ++n;
    if ((rights & (white ? kWhiteLong : kBlackLong)) && board[bsq] == kEmpty && board[c] == kEmpty
        && board[d] == kEmpty && !AttackedOn(d, occupied, stepped, enemy)
        && !AttackedOn(c, occupied, stepped, enemy))
        ++n;
    return n;
}

// The moves when not in check. A pinned piece moves only along the ray from its king
// through it, which holds every square between the king and the pinner and the pinner.
int CountQuietPosition(uint8_t own) {
    const uint8_t  enemy     = Opponent(own);
    const Bitboard mine      = colourBits[own];
    const Bitboard occupied  = OccupiedBits();
    const Bitboard reachable = ~mine;
    const Square   k         = kingSquare[own];
    const int      kb        = BitOf(k);
    const Square   ep        = epSquare[pathLength];
    Bitboard       pinned    = 0;
    for (int i = 0; i < pinnedCount; ++i) pinned |= squareBits[pinnedSquares[i]];

    const Bitboard pawns = kindBits[KindSlot(kPawn)] & mine;
    const Bitboard prey  = colourBits[enemy] & ~squareBits[ep];
    Bitboard       tally = PawnTally(pawns & ~pinned, own, ~occupied, prey, ~Bitboard(0));
    for (Bitboard bb = kindBits[KindSlot(kKnight)] & mine & ~pinned; bb; bb &= bb - 1)
        tally += RankCounts(knightBits[std::countr_zero(bb)] & reachable);
    const Bitboard queens  = kindBits[KindSlot(kQueen)] & mine & ~pinned;
    const Bitboard bishops = kindBits[KindSlot(kBishop)] & mine & ~pinned;
    const Bitboard rooks   = kindBits[KindSlot(kRook)] & mine & ~pinned;
    for (Bitboard bb = bishops; bb; bb &= bb - 1) {
        const Bitboard r = DiagonalReach(std::countr_zero(bb), occupied) & reachable;
        if (r) tally += RankCounts(r);
    }
    for (Bitboard bb = rooks; bb; bb &= bb - 1) {
        const Bitboard r = OrthogonalReach(std::countr_zero(bb), occupied) & reachable;
        if (r) tally += RankCounts(r);
    }
    for (Bitboard bb = queens; bb; bb &= bb - 1) {
        const int b = std::countr_zero(bb);
        tally
            += RankCounts((DiagonalReach(b, occupied) | OrthogonalReach(b, occupied)) & reachable);
    }
    // Pinned pieces, along their pin rays (a pinned knight never moves)
    for (Bitboard bb = pinned; bb; bb &= bb - 1) {
        const int      b   = std::countr_zero(bb);
        const Bitboard ray = lineRays[kb][pairLine[kb][b]];
        const Piece    p   = board[SquareOfBit(b)];
        if (p & kPawn) {
            tally += PawnTally(Bitboard(1) << b, own, ~occupied, prey, ray);
            continue;
        }
        Bitboard reach = 0;
        if (p & kDiagonalMover) reach |= DiagonalReach(b, occupied);
        if (p & kOrthogonalMover) reach |= OrthogonalReach(b, occupied);
        tally += RankCounts(reach & ray & reachable);
    }
    int n = TallyTotal(tally);
    if (ep != kNoEnPassant) n += CountEnPassant(own, ep);
    // An edited position may lack a king (and then has no pins)
    return k == kNoSquare ? n : n + CountKingMoves(k, own, occupied);
}

} // namespace

Bitboard CheckLineNeighbours(int kingBit) {
    Bitboard lines = 0;
    for (const CheckRecord& ch : checkers) {
        if (ch.direction == 0) continue;
        const int cb = BitOf(ch.square);
        lines |= lineRays[cb][pairLine[cb][kingBit]];
    }
    return lines & kingBits[kingBit];
}

bool AttackedByBitboards(Square sq, uint8_t colour) {
    const Attackers a = AttackersOf(colour);
    return AttackedOn(sq, OccupiedBits(), StepAttacks(a), a);
}

bool EnPassantIsLegal(Square from, Square to) {
    const uint8_t mover  = board[from] & kColourBit;
    const uint8_t enemy  = Opponent(mover);
    const Square  victim = pawnPushTargets[enemy][to][0];
    const Piece   pawn = board[from], captured = board[victim], target = board[to];
    board[from]        = kEmpty;
    board[victim]      = kEmpty;
    board[to]          = pawn;
    const bool exposed = kingSquare[mover] != kNoSquare && SliderAttacks(kingSquare[mover], enemy);
    board[to]          = target;
    board[victim]      = captured;
    board[from]        = pawn;
    return !exposed;
}

[[gnu::hot]] uint8_t GenerateMoves(Move*& list) {
    moverColour = sideToMove;
    enemyColour = Opponent(moverColour);
    FindChecksAndPins();
    Move* const start = OpenMoveList();
    if (checkCount > 0) {
        Move* const end = Evasions(start);
        if (end == nullptr) {
            CloseMoveList(start, 0);
            return 0;
        }
        return Finish(start, end, list);
    }
    // The lists do not change while moves are generated; locals spare the reloads
    // that the moves written would otherwise force.
    Move*                   out      = start;
    const uint8_t           own      = moverColour;
    const Square            ep       = epSquare[pathLength];
    const PieceEntry* const pieces   = pieceList[own];
    const int               n        = pieceCount[own];
    const Bitboard          occupied = OccupiedBits();
    const Bitboard          targets  = colourBits[enemyColour] | squareBits[ep];
    for (int i = 0; i < n; ++i) {
        const Square q = pieces[i].square;
        const Piece  p = pieces[i].piece;
        if (p & kPawn)
            out = PawnMoves(out, q, own, ep, targets);
        else if (p & kKnight)
            out = KnightMoves(out, q, enemyColour);
        else if (p & kKing)
            out = KingMoves(out, q);
        else
            out = SliderMoves(out, q, p, occupied, enemyColour);
    }
    return Finish(start, out, list);
}

uint8_t GenerateCaptures(Move*& list) {
    moverColour       = sideToMove;
    enemyColour       = Opponent(moverColour);
    Move* const start = OpenMoveList();
    if (checkCount > 0) {
        Move* const end = Evasions(start);
        return Finish(start, end == nullptr ? start : end, list);
    }
    // The lists do not change while moves are generated; locals spare the reloads
    // that the moves written would otherwise force.
    Move*                   out      = start;
    const uint8_t           own      = moverColour;
    const Square            ep       = epSquare[pathLength];
    const PieceEntry* const pieces   = pieceList[own];
    const int               n        = pieceCount[own];
    const Bitboard          occupied = OccupiedBits();
    const Bitboard          enemy    = colourBits[enemyColour];
    const Bitboard          targets  = enemy | squareBits[ep];
    // The list indices of the pawns with something to do, as bits.
    uint32_t busy = 0;
    for (Bitboard bb = PawnsWithCaptures(own, targets); bb; bb &= bb - 1)
        busy |= uint32_t(1) << pieceIndex[SquareOfBit(std::countr_zero(bb))];
    for (int i = 0; i < n; ++i) {
        const Square q = pieces[i].square;
        const Piece  p = pieces[i].piece;
        if (p & kPawn) {
            if (!((busy >> i) & 1)) continue;
            if (OnSeventhRank(q) && PinAllowsPush(pinDirection[q])
                && board[pawnPushTargets[moverColour][q][0]] == kEmpty)
                out = AddPromotions(
                    out, q, pawnPushTargets[moverColour][q][0], kEmpty, kFlagPromotion);
            out = PawnCaptureMoves(out, q, own, ep, targets);
        } else if (p & kKnight) {
            out = KnightCaptures(out, q, enemy, enemyColour);
        } else if (p & kKing) {
            if (kingBits[BitOf(q)] & enemy) out = KingCaptures(out, q);
        } else {
            out = SliderCaptures(out, q, p, occupied, enemy);
        }
    }
    return Finish(start, out, list);
}

uint8_t CountLegalMoves() {
    moverColour = sideToMove;
    enemyColour = Opponent(moverColour);
    FindChecksAndPins();
    int n = 0;
    if (checkCount > 0) {
        Move* const start = OpenMoveList();
        Move* const end   = Evasions(start);
        if (end != nullptr) n = int(end - start);
        CloseMoveList(start, 0);
    } else {
        n = CountQuietPosition(moverColour);
    }
    return uint8_t(n > kMaxGeneratedMoves ? kMaxGeneratedMoves : n);
}

bool IsLegalMove(const Move& m) {
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    bool          legal = false;
    for (int i = 0; i < count && !legal; ++i) legal = list[i] == m;
    ReleaseMoveList(list);
    return legal;
}

} // namespace quorvel
