#include "position/move.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "eval/pst.h"
#include "main/settings.h"
#include "position/bitboards.h"
#include "position/game_state.h"
#include "protocol/census.h"

namespace quorvel {

HashKey  keyHistory[kPlyStackSize];
uint8_t  castleRights[kPlyStackSize];
Square   epSquare[kPlyStackSize];
uint16_t lastIrreversible[kPlyStackSize];
uint16_t firstPlyClock;
Move     moveStack[kPlyStackSize];
char     moveTextStack[kPlyStackSize][kMoveTextSize];
uint16_t pathLength;
uint16_t validPlies;
Square   lastMoveTo;
char     captureMark = '-';

MoveTextContext moveTextContext[kPlyStackSize];

namespace {

// Castling rights that a move from or to each corner square ends, in the order tested.
struct CornerRight {
    Square  square;
    uint8_t right;
    uint8_t colour;
    uint8_t side; // 0 short, 1 long
};
constexpr CornerRight kCornerRights[4]
    = { { kH1, kWhiteShort, kWhite, 0 }, { kA1, kWhiteLong, kWhite, 1 },
          { kH8, kBlackShort, kBlack, 0 }, { kA8, kBlackLong, kBlack, 1 } };

// Adds a table value to a positional score; the 16-bit wrap is intended. The delta is
// 64-bit because the castling incentive comes unchecked from the configuration.
void AddPositional(uint8_t colour, int64_t delta) {
    positionalScore[colour] = int16_t(positionalScore[colour] + delta);
}

int TableValue(uint8_t colour, Piece piece, Square sq) {
    const int16_t* t = GetEvalTable(colour, piece);
    return t ? t[sq] : 0;
}

HashKey KeyOf(uint8_t colour, Piece piece, Square sq) {
    const HashKey* z = GetHashTable(colour, piece);
    return z ? z[sq] : HashKey { 0, 0 };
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

// Moves whatever stands on from to the empty square to (board, bitboards, index, list
// entry).
[[gnu::always_inline]] inline void Relocate(uint8_t colour, Square from, Square to) {
    MovePieceBits(board[from], from, to);
    board[to]                                = board[from];
    board[from]                              = kEmpty;
    pieceIndex[to]                           = pieceIndex[from];
    pieceList[colour][pieceIndex[to]].square = to;
    pieceIndex[from]                         = 0;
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

// The context of a move of the current position as it stands now.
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

} // namespace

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

void MakeMove(const Move& m) {
    const uint8_t  s = sideToMove;
    const uint8_t  o = Opponent(s);
    const uint16_t p = pathLength;
    const uint16_t n = uint16_t(p + 1);

    // 1. - 2. Last destination and what the move text depends on (formed when read)
    lastMoveTo = m.to;
    if (!(p < validPlies && moveStack[p] == m)) {
        moveTextContext[p]  = CurrentTextContext(m);
        moveTextStack[p][0] = '\0';
        moveStack[p]        = m;
        validPlies          = n;
    }
    pathLength = n;

    // 3. - 4. Ply data
    castleRights[n]     = castleRights[p];
    HashKey     K       = keyHistory[p];
    const Piece P       = board[m.from];
    lastIrreversible[n] = ((P & kPawn) || m.captured != kEmpty) ? n : lastIrreversible[p];

    // 5. - 6. The mover's table difference and key
    if (const int16_t* T = GetEvalTable(s, P)) AddPositional(s, T[m.to] - T[m.from]);
    if (const HashKey* Z = GetHashTable(s, P)) K ^= Z[m.from] ^ Z[m.to];

    // 7. Rights ended by a corner square (none to end once all are gone)
    for (const CornerRight& corner : kCornerRights) {
        if (castleRights[n] == 0) break;
        if ((m.from == corner.square || m.to == corner.square)
            && (castleRights[n] & corner.right)) {
            castleRights[n] &= uint8_t(~corner.right);
            K ^= castlingHashTable[corner.colour][corner.side];
        }
    }

    // 8. A king move ends both rights of its colour
    if (P & kKing) {
        kingSquare[s]            = m.to;
        const uint8_t shortRight = s == kWhite ? kWhiteShort : kBlackShort;
        const uint8_t longRight  = s == kWhite ? kWhiteLong : kBlackLong;
        if (castleRights[n] & shortRight) {
            castleRights[n] &= uint8_t(~shortRight);
            K ^= castlingHashTable[s][0];
        }
        if (castleRights[n] & longRight) {
            castleRights[n] &= uint8_t(~longRight);
            K ^= castlingHashTable[s][1];
        }
    }

    // 9. Captures
    if (m.flags & kFlagEnPassant) {
        const Square c = pawnPushTargets[o][m.to][0];
        const Piece  q = board[c];
        materialTotal[o] -= pieceValue[q & 0x7F];
        RemoveFromList(o, c);
        board[c] = kEmpty;
        AddPositional(o, -TableValue(o, kPawn, c));
        K ^= KeyOf(o, kPawn, c);
    } else if (m.flags & kFlagCapture) {
        const Piece q = board[m.to];
        materialTotal[o] -= pieceValue[q & 0x7F];
        RemoveFromList(o, m.to);
        AddPositional(o, -(TableValue(o, q, m.to) + settings.captureBonus));
        K ^= KeyOf(o, q, m.to);
    }

    // 10. Castling moves the rook
    if (m.flags & (kFlagShortCastle | kFlagLongCastle)) {
        const CastleRook rook  = RookOfCastling(s, m.flags);
        const int64_t    bonus = (m.flags & kFlagShortCastle) ? settings.castlingIncentive
                                                              : settings.castlingIncentive / 2;
        Relocate(s, rook.from, rook.to);
        AddPositional(s, bonus - TableValue(s, kRook, rook.from) + TableValue(s, kRook, rook.to));
        K ^= KeyOf(s, kRook, rook.from) ^ KeyOf(s, kRook, rook.to);
    }

    // 11. Promotion swaps the pawn for the new piece (the pawn is still on m.from)
    if (m.flags & kFlagPromotion) {
        const Piece Q = m.promotion;
        materialTotal[s] += pieceValue[Q & 0x7F] - pieceValue[P & 0x7F];
        TogglePieceBits(P, m.from);
        TogglePieceBits(Q, m.from);
        board[m.from]                          = Q;
        pieceList[s][pieceIndex[m.from]].piece = Q;
        AddPositional(s, TableValue(s, Q, m.to) - TableValue(s, kPawn, m.to));
        K ^= KeyOf(s, Q, m.to) ^ KeyOf(s, kPawn, m.to);
    }

    // 12. The piece moves
    MovePieceBits(board[m.from], m.from, m.to);
    board[m.to]                           = board[m.from];
    board[m.from]                         = kEmpty;
    pieceIndex[m.to]                      = pieceIndex[m.from];
    pieceList[s][pieceIndex[m.to]].square = m.to;
    pieceIndex[m.from]                    = 0;

    // 13. En-passant square
    if (m.flags & kFlagDoublePush) {
        epSquare[n] = pawnPushTargets[s][m.from][0];
        K ^= enPassantHashTable[FileOf(m.from)];
    } else {
        epSquare[n] = kNoEnPassant;
    }
    if (epSquare[p] != kNoEnPassant) K ^= enPassantHashTable[FileOf(epSquare[p])];

    // 14. Side to move
    K ^= movedHash;
    keyHistory[n] = K;
    sideToMove    = o;
}

void UnmakeMove() {
    // 1. - 2. Path and side
    const uint16_t p = uint16_t(pathLength - 1);
    const Move     m = moveStack[p];
    pathLength       = p;
    lastMoveTo       = p > 0 ? moveStack[p - 1].to : kNoSquare;
    const uint8_t o  = sideToMove;
    const uint8_t s  = Opponent(o);
    sideToMove       = s;

    // 3. The piece returns
    Relocate(s, m.to, m.from);
    if (board[m.from] & kKing) kingSquare[s] = m.from;

    // 4. Promotion: the piece becomes the pawn again
    if (m.flags & kFlagPromotion) {
        const Piece pawn = Piece(s | kPawn);
        materialTotal[s] += pieceValue[pawn] - pieceValue[m.promotion & 0x7F];
        TogglePieceBits(board[m.from], m.from);
        TogglePieceBits(pawn, m.from);
        board[m.from]                          = pawn;
        pieceList[s][pieceIndex[m.from]].piece = pawn;
        AddPositional(s, TableValue(s, kPawn, m.to) - TableValue(s, m.promotion, m.to));
    }

    // 5. Rook or captured piece returns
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
    } else if (m.flags & kFlagCapture) {
        materialTotal[o] += pieceValue[m.captured & 0x7F];
        AppendToList(o, m.captured, m.to);
        board[m.to] = m.captured;
        AddPositional(o, TableValue(o, m.captured, m.to) + settings.captureBonus);
    }

    // 6. The mover's table difference
    if (const int16_t* T = GetEvalTable(s, board[m.from])) AddPositional(s, T[m.from] - T[m.to]);
}

} // namespace quorvel
