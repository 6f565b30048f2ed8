#include "position/move.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "position/bitboards.h"
#include "position/game_state.h"
#include "position/pst.h"

namespace quorvel {

HashKey  keyHistory[kPlyStackSize];
uint8_t  castleRights[kPlyStackSize];
Square   epSquare[kPlyStackSize];
uint16_t lastIrreversible[kPlyStackSize];
uint16_t firstPlyClock;
Move     moveStack[kPlyStackSize];
char     moveTextStack[kPlyStackSize][kMoveTextSize];
uint16_t pathLength;
uint16_t startPly;
uint16_t validPlies;
Square   lastMoveTo;
char     captureMark = '-';

MoveTextContext moveTextContext[kPlyStackSize];

namespace {

// Adds a table value to a positional score; the 16-bit wrap is intended. The delta is
// 64-bit because the castling incentive comes unchecked from the configuration.
void AddPositional(uint8_t colour, int64_t delta) {
    positionalScore[colour] = int16_t(positionalScore[colour] + delta);
}

// The tables by code hold zeros for a code without a kind bit, where GetEvalTable and
// GetHashTable print an error and have no table; the board never holds such a code.
// These print what those lookups would print. The common moves only test for such a
// code and print at the end, where nothing else prints in between.
[[gnu::cold, gnu::noinline]] void ReportTablesOf(uint8_t colour, Piece piece) {
    GetEvalTable(colour, piece);
    GetHashTable(colour, piece);
}
[[gnu::cold, gnu::noinline]] void ReportEvalTableOf(uint8_t colour, Piece piece) {
    GetEvalTable(colour, piece);
}
[[gnu::cold, gnu::noinline]] void ReportMakeTables(
    uint8_t s, Piece mover, bool reportVictim, Piece victim) {
    if (!(mover & kKindMask)) ReportTablesOf(s, mover);
    if (reportVictim) ReportTablesOf(Opponent(s), victim);
}
[[gnu::cold, gnu::noinline]] void ReportUnmakeTables(
    uint8_t s, Piece mover, bool reportVictim, Piece victim) {
    if (reportVictim) ReportEvalTableOf(Opponent(s), victim);
    if (!(mover & kKindMask)) ReportEvalTableOf(s, mover);
}

const int16_t* EvalTableOf(uint8_t colour, Piece piece) {
    return evalTableByCode[colour][piece & (kPieceCodeCount - 1)];
}
const HashKey* KeyTableOf(uint8_t colour, Piece piece) {
    return hashTableByColourAndCode[colour][piece & (kPieceCodeCount - 1)];
}

// A table value and a key for the rare move kinds, reporting a code without a kind at
// once as GetEvalTable and GetHashTable do.
int TableValue(uint8_t colour, Piece piece, Square sq) {
    if (!(piece & kKindMask)) ReportEvalTableOf(colour, piece);
    return EvalTableOf(colour, piece)[sq];
}
HashKey KeyOf(uint8_t colour, Piece piece, Square sq) {
    if (!(piece & kKindMask)) GetHashTable(colour, piece); // reports the code
    return KeyTableOf(colour, piece)[sq];
}

// Castling rights that a move from or to each square ends: a rook's corner ends the
// right on its side, whether the rook leaves it or is captured there.
constexpr auto kRightsEndedAt = [] {
    std::array<uint8_t, kSquareSlots> rights {};
    rights[kH1] = kWhiteShort;
    rights[kA1] = kWhiteLong;
    rights[kH8] = kBlackShort;
    rights[kA8] = kBlackLong;
    return rights;
}();

// Both rights of each colour, which any move of its king ends.
constexpr uint8_t kRightsOfColour[kColourCount]
    = { kBlackShort | kBlackLong, kWhiteShort | kWhiteLong };

// The key of one castling right (a single bit of the rights).
HashKey CastlingKey(uint8_t right) {
    const uint8_t colour = (right & (kWhiteShort | kWhiteLong)) ? kWhite : kBlack;
    const int     side   = (right & (kWhiteLong | kBlackLong)) ? 1 : 0;
    return castlingHashTable[colour][side];
}

// Removes the piece on sq from its colour's list (the last entry fills its slot) and
// from the bitboards; the board square itself is the caller's. This helper and the two
// below are forced inline: left to itself the compiler calls them, which costs more
// than their bodies.
[[gnu::always_inline]] inline void RemoveFromList(uint8_t colour, Square sq) {
    TogglePieceBits(board[sq], sq);
    const uint8_t i                         = pieceIndex[sq];
    const uint8_t last                      = uint8_t(pieceCount[colour] - 1);
    pieceCount[colour]                      = last;
    pieceList[colour][i]                    = pieceList[colour][last];
    pieceIndex[pieceList[colour][i].square] = i;
}

// Appends a piece to the end of its colour's list and to the bitboards.
[[gnu::always_inline]] inline void AppendToList(uint8_t colour, Piece piece, Square sq) {
    TogglePieceBits(piece, sq);
    const uint8_t i      = pieceCount[colour];
    pieceIndex[sq]       = i;
    pieceList[colour][i] = PieceEntry { sq, piece };
    pieceCount[colour]   = uint8_t(i + 1);
}

// Moves the piece that the bitboards hold on from to the square to, which the board,
// bitboards and lists hold empty (board, bitboards, index, list entry).
[[gnu::always_inline]] inline void MovePiece(uint8_t colour, Piece piece, Square from, Square to) {
    MovePieceBits(piece, from, to);
    board[to]                   = piece;
    board[from]                 = kEmpty;
    const uint8_t i             = pieceIndex[from];
    pieceIndex[to]              = i;
    pieceList[colour][i].square = to;
    pieceIndex[from]            = 0;
}

// Moves whatever stands on from to the empty square to.
[[gnu::always_inline]] inline void Relocate(uint8_t colour, Square from, Square to) {
    MovePiece(colour, board[from], from, to);
}

struct CastleRook {
    Square from;
    Square to;
};

CastleRook RookOfCastling(uint8_t colour, uint8_t flags) {
    if (flags & kFlagShortCastle)
        return colour == kWhite ? CastleRook { kH1, kF1 } : CastleRook { kH8, kF8 };
    return colour == kWhite ? CastleRook { kA1, kD1 } : CastleRook { kA8, kD8 };
}

char FileLetter(Square sq) {
    return char((sq & 15) | 0x60);
}
int RankDigit(Square sq) {
    return RankOf(sq);
}

// The rank character of the text of a square, '0' + RankDigit % 10, from a table for
// the square indices the board has.
constexpr auto kRankCharacters = [] {
    std::array<char, kSquareSlots> characters {};
    for (int sq = 0; sq < kSquareSlots; ++sq) characters[sq] = char('0' + RankOf(Square(sq)) % 10);
    return characters;
}();

char RankCharacter(Square sq) {
    return sq < kSquareSlots ? kRankCharacters[sq] : char('0' + RankDigit(sq) % 10);
}

char PromotionLetter(Piece promotion) {
    if (promotion & kKnight) return 'n';
    if (promotion & kBishop) return 'b';
    if (promotion & kRook) return 'r';
    if (promotion & kQueen) return 'q';
    return pieceLetters[promotion | 1];
}

} // namespace

MoveTextContext CurrentTextContext(const Move& m) {
    return MoveTextContext { board[m.from], sideToMove, computerSide, forceMode != 0 };
}

void FormatInContext(const Move& m, const MoveTextContext& context, char text[kMoveTextSize]) {
    const bool enginesMove = context.computerSide == context.sideToMove;
    captureMark            = enginesMove && !context.forceMode ? 'x' : '-';
    if (m.flags & kFlagShortCastle) {
        std::memcpy(text,
            enginesMove                          ? "  0-0  "
                : context.computerSide == kBlack ? " e1-g1 "
                                                 : " e8-g8 ",
            kMoveTextSize);
        return;
    }
    if (m.flags & kFlagLongCastle) {
        std::memcpy(text,
            enginesMove                          ? " 0-0-0 "
                : context.computerSide == kWhite ? " e8-c8 "
                                                 : " e1-c1 ",
            kMoveTextSize);
        return;
    }
    const Piece mover = context.mover;
    text[0]           = (mover & kPawn) ? ' ' : pieceLetters[(mover | 1) & 0xFF];
    text[1]           = FileLetter(m.from);
    text[2]           = RankCharacter(m.from);
    text[3]           = m.captured != kEmpty ? captureMark : '-';
    text[4]           = FileLetter(m.to);
    text[5]           = RankCharacter(m.to);
    text[6]           = m.promotion != kEmpty ? PromotionLetter(m.promotion) : ' ';
    text[7]           = '\0';
}

void FormatMoveText(const Move& m, char text[kMoveTextSize]) {
    FormatInContext(m, CurrentTextContext(m), text);
}

const char* MoveTextAt(uint16_t ply) {
    char* const text = moveTextStack[ply];
    if (text[0] == '\0') FormatInContext(moveStack[ply], moveTextContext[ply], text);
    return text;
}

void FormatCoordinateMove(const Move& m, char text[kMoveTextSize]) {
    int n     = 0;
    text[n++] = char('a' + FileOf(m.from) - 1);
    text[n++] = char('0' + RankOf(m.from));
    text[n++] = char('a' + FileOf(m.to) - 1);
    text[n++] = char('0' + RankOf(m.to));
    if (m.promotion & kKnight)
        text[n++] = 'n';
    else if (m.promotion & kBishop)
        text[n++] = 'b';
    else if (m.promotion & kRook)
        text[n++] = 'r';
    else if (m.promotion & kQueen)
        text[n++] = 'q';
    text[n] = '\0';
}

namespace {

// Move kinds that MakeMove and UnmakeMove hand to their out-of-line versions.
constexpr uint8_t kSpecialFlags
    = kFlagEnPassant | kFlagShortCastle | kFlagLongCastle | kFlagPromotion;

// The part of making an en-passant capture, a castling or a promotion that a plain move
// does not have: the victim beside the destination leaves, the rook moves, or the pawn
// (still on from) becomes the new piece. Gives the change of the key.
[[gnu::always_inline]] inline HashKey MakeSpecialPart(const Move& m, uint8_t s) {
    const uint8_t o = Opponent(s);
    HashKey       K { 0, 0 };
    if (m.flags & kFlagEnPassant) {
        const Square c = pawnPushTargets[o][m.to][0];
        const Piece  q = board[c];
        materialTotal[o] -= pieceValue[q & 0x7F];
        RemoveFromList(o, c);
        board[c] = kEmpty;
        AddPositional(o, -TableValue(o, kPawn, c));
        K ^= KeyOf(o, kPawn, c);
    }
    if (m.flags & (kFlagShortCastle | kFlagLongCastle)) {
        const CastleRook rook  = RookOfCastling(s, m.flags);
        const int64_t    bonus = (m.flags & kFlagShortCastle) ? settings.castlingIncentive
                                                              : settings.castlingIncentive / 2;
        Relocate(s, rook.from, rook.to);
        AddPositional(s, bonus - TableValue(s, kRook, rook.from) + TableValue(s, kRook, rook.to));
        K ^= KeyOf(s, kRook, rook.from) ^ KeyOf(s, kRook, rook.to);
    }
    if (m.flags & kFlagPromotion) {
        const Piece P = board[m.from];
        const Piece Q = m.promotion;
        materialTotal[s] += pieceValue[Q & 0x7F] - pieceValue[P & 0x7F];
        TogglePieceBits(P, m.from);
        TogglePieceBits(Q, m.from);
        board[m.from]                          = Q;
        pieceList[s][pieceIndex[m.from]].piece = Q;
        AddPositional(s, TableValue(s, Q, m.to) - TableValue(s, kPawn, m.to));
        K ^= KeyOf(s, Q, m.to) ^ KeyOf(s, kPawn, m.to);
    }
    return K;
}

// Takes back what MakeSpecialPart did, after the mover has returned to from: the new
// piece becomes the pawn again, the rook goes back, or the en-passant victim returns.
[[gnu::always_inline]] inline void UnmakeSpecialPart(const Move& m, uint8_t s) {
    const uint8_t o = Opponent(s);
    if (m.flags & kFlagPromotion) {
        const Piece pawn = Piece(s | kPawn);
        materialTotal[s] += pieceValue[pawn] - pieceValue[m.promotion & 0x7F];
        TogglePieceBits(board[m.from], m.from);
        TogglePieceBits(pawn, m.from);
        board[m.from]                          = pawn;
        pieceList[s][pieceIndex[m.from]].piece = pawn;
        AddPositional(s, TableValue(s, kPawn, m.to) - TableValue(s, m.promotion, m.to));
    }
    if (m.flags & (kFlagShortCastle | kFlagLongCastle)) {
        const CastleRook rook  = RookOfCastling(s, m.flags);
        const int64_t    bonus = (m.flags & kFlagShortCastle) ? settings.castlingIncentive
                                                              : settings.castlingIncentive / 2;
        Relocate(s, rook.to, rook.from);
        AddPositional(
            s, -(bonus - TableValue(s, kRook, rook.from) + TableValue(s, kRook, rook.to)));
    } else if (m.flags & kFlagEnPassant) {
        const Square c = pawnPushTargets[o][m.to][0];
        materialTotal[o] += pieceValue[m.captured & 0x7F];
        AppendToList(o, m.captured, c);
        board[c] = m.captured;
        AddPositional(o, TableValue(o, kPawn, c));
    }
}

// Makes a move (see MakeMove); Special says whether it may be an en-passant capture, a
// castling or a promotion. The common kinds leave the reports of a code without a kind
// to the end, so that they make no call on their way; the rare kinds report in place.
// The move comes as a copy: the board's byte stores could alias the caller's record,
// and the compiler would then read its fields again after each of them.
template <bool Special> [[gnu::always_inline]] inline void MakeMoveOfKind(const Move m) {
    const Square   from = m.from;
    const Square   to   = m.to;
    const uint8_t  s    = sideToMove;
    const uint8_t  o    = Opponent(s);
    const uint16_t p    = pathLength;
    const uint16_t n    = uint16_t(p + 1);
    const Piece    P    = board[from];

    // The last destination, and what the move text depends on (formed when read)
    lastMoveTo = to;
    if (!(p < validPlies && moveStack[p] == m)) {
        moveTextContext[p]  = MoveTextContext { P, s, computerSide, forceMode != 0 };
        moveTextStack[p][0] = '\0';
        moveStack[p]        = m;
        validPlies          = n;
    }
    pathLength = n;

    // The next ply's key starts from this one's; a pawn move or a capture is irreversible
    HashKey        K            = keyHistory[p];
    const uint16_t lastBefore   = lastIrreversible[p];
    const bool     irreversible = ((P & kPawn) | m.captured) != 0; // one test, no branch
    lastIrreversible[n]         = irreversible ? n : lastBefore;

    // The mover's positional difference and its key change
    if (Special && !(P & kKindMask)) ReportTablesOf(s, P);
    const int16_t* const T = EvalTableOf(s, P);
    const HashKey* const Z = KeyTableOf(s, P);
    AddPositional(s, T[to] - T[from]);
    K ^= Z[from] ^ Z[to];

    // Rights the move ends: a corner's when a move leaves or reaches it, both of
    // the mover's when the king moves (none to end once all are gone)
    uint8_t rights = castleRights[p];
    if (P & kKing) kingSquare[s] = to;
    if (rights != 0) {
        uint8_t ended = rights
            & (kRightsEndedAt[from] | kRightsEndedAt[to] | ((P & kKing) ? kRightsOfColour[s] : 0));
        rights &= uint8_t(~ended);
        for (; ended != 0; ended &= uint8_t(ended - 1)) K ^= CastlingKey(uint8_t(ended & -ended));
    }
    castleRights[n] = rights;

    // A capture on the destination
    bool  reportVictim = false;
    Piece q            = kEmpty;
    if ((m.flags & (kFlagCapture | kFlagEnPassant)) == kFlagCapture) {
        q = board[to];
        if (!(q & kKindMask)) {
            if (Special)
                ReportTablesOf(o, q);
            else
                reportVictim = true;
        }
        materialTotal[o] -= pieceValue[q & 0x7F];
        RemoveFromList(o, to);
        AddPositional(o, -(EvalTableOf(o, q)[to] + settings.captureBonus));
        K ^= KeyTableOf(o, q)[to];
    }

    // En passant, castling's rook, promotion
    if (Special) K ^= MakeSpecialPart(m, s);

    // The piece moves
    MovePiece(s, (Special && (m.flags & kFlagPromotion)) ? m.promotion : P, from, to);

    // A double push leaves an en-passant square
    if (m.flags & kFlagDoublePush) {
        epSquare[n] = pawnPushTargets[s][from][0];
        K ^= enPassantHashTable[FileOf(from)];
    } else {
        epSquare[n] = kNoEnPassant;
    }
    if (epSquare[p] != kNoEnPassant) K ^= enPassantHashTable[FileOf(epSquare[p])];

    // The other side is to move
    K ^= movedHash;
    keyHistory[n] = K;
    sideToMove    = o;

    if (!Special && (!(P & kKindMask) || reportVictim)) [[unlikely]]
        ReportMakeTables(s, P, reportVictim, q);
}

// The rare kinds out of line, so that the common moves keep their registers.
[[gnu::noinline]] void MakeSpecialMove(const Move m) {
    MakeMoveOfKind<true>(m);
}

// Takes back the move made from ply p (see UnmakeMove); Special and the reports as for
// MakeMoveOfKind, and the move is copied for the same reason.
template <bool Special> [[gnu::always_inline]] inline void UnmakeMoveOfKind(uint16_t p) {
    // The path one ply shorter; the move and its mover
    const Move   m    = moveStack[p];
    const Square from = m.from;
    const Square to   = m.to;
    pathLength        = p;
    lastMoveTo        = p > 0 ? moveStack[p - 1].to : kNoSquare;
    const uint8_t o   = sideToMove;
    const uint8_t s   = Opponent(o);
    sideToMove        = s;

    // The piece returns
    const Piece back = board[to];
    MovePiece(s, back, to, from);
    if (back & kKing) kingSquare[s] = from;

    // Promotion, castling's rook, en passant; a capture's victim returns
    if (Special) UnmakeSpecialPart(m, s);
    bool reportVictim = false;
    if ((m.flags & (kFlagCapture | kFlagEnPassant)) == kFlagCapture) {
        const Piece q = m.captured;
        if (!(q & kKindMask)) {
            if (Special)
                ReportEvalTableOf(o, q);
            else
                reportVictim = true;
        }
        materialTotal[o] += pieceValue[q & 0x7F];
        AppendToList(o, q, to);
        board[to] = q;
        AddPositional(o, EvalTableOf(o, q)[to] + settings.captureBonus);
    }

    // The mover's positional difference
    const Piece mover = (Special && (m.flags & kFlagPromotion)) ? Piece(s | kPawn) : back;
    if (Special && !(mover & kKindMask)) ReportEvalTableOf(s, mover);
    const int16_t* const T = EvalTableOf(s, mover);
    AddPositional(s, T[from] - T[to]);

    if (!Special && (!(mover & kKindMask) || reportVictim)) [[unlikely]]
        ReportUnmakeTables(s, mover, reportVictim, m.captured);
}

[[gnu::noinline]] void UnmakeSpecialMove(uint16_t p) {
    UnmakeMoveOfKind<true>(p);
}

} // namespace

[[gnu::hot]] void MakeMove(const Move& move) {
    const Move m = move;
    if (m.flags & kSpecialFlags)
        MakeSpecialMove(m);
    else
        MakeMoveOfKind<false>(m);
}

[[gnu::hot]] void UnmakeMove() {
    const uint16_t p = uint16_t(pathLength - 1);
    if (moveStack[p].flags & kSpecialFlags)
        UnmakeSpecialMove(p);
    else
        UnmakeMoveOfKind<false>(p);
}

} // namespace quorvel
