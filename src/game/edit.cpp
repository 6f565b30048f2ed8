#include "game/edit.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/census.h"
#include "game/fen.h"
#include "game/pending_lines.h"
#include "game/session.h"
#include "movegen/attacks.h"
#include "position/board.h"
#include "position/game_state.h"
#include "position/move.h"
#include "position/pst.h"
#include "search/clock.h"

namespace quorvel {

int editedPositionPlayable = 1;
int setUpRefused;

namespace {

Piece PieceForLetter(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'b':
        return kBishop;
    case 'k':
        return kKing;
    case 'n':
        return kKnight;
    case 'p':
        return kPawn;
    case 'q':
        return kQueen;
    case 'r':
        return kRook;
    default:
        return kEmpty;
    }
}

// Castling is taken to be available for a king and a rook on their original squares.
void GrantCastlingRights() {
    struct Right {
        uint8_t bit;
        uint8_t colour;
        int     side;
        Square  king;
        Square  rook;
    };
    static constexpr Right kRights[4]
        = { { kWhiteShort, kWhite, 0, kE1, kH1 }, { kWhiteLong, kWhite, 1, kE1, kA1 },
              { kBlackShort, kBlack, 0, kE8, kH8 }, { kBlackLong, kBlack, 1, kE8, kA8 } };
    for (const Right& r : kRights) {
        if (board[r.king] == Piece(kKing | r.colour) && board[r.rook] == Piece(kRook | r.colour)) {
            castleRights[pathLength] |= r.bit;
            keyHistory[pathLength] ^= castlingHashTable[r.colour][r.side];
        }
    }
}

} // namespace

bool PositionIsPlayable() {
    int kings[kColourCount] = { 0, 0 };
    for (int sq = kA1; sq <= kH8; ++sq) {
        const Piece p = board[sq];
        if (p == kEmpty || p >= kOffBoard) continue;
        if (p & kKing) ++kings[p & kColourBit];
        if ((p & kPawn) && (RankOf(Square(sq)) == 1 || RankOf(Square(sq)) == 8)) return false;
    }
    if (kings[kWhite] != 1 || kings[kBlack] != 1) return false;
    if (IsAttacked(kingSquare[Opponent(sideToMove)], sideToMove)) return false;
    FindChecksAndPins();
    return checkCount <= kCheckRecords;
}

void SetBoard(const char* fen) {
    std::string error;
    if (!SetUpFen(fen, error)) {
        // The GUI's board is now one the engine does not have: it keeps its own, but
        // plays no move on it until a new game or position.
        std::printf("tellusererror Illegal position\n");
        setUpRefused = 1;
        return;
    }
    setUpRefused           = 0;
    positionEdited         = 1;
    editedPositionPlayable = 1;
}

void PlacePieceText(const char* text) {
    const size_t length = std::strlen(text);
    // The colour letter
    const char colourLetter = char(std::tolower(static_cast<unsigned char>(text[0])));
    if (colourLetter != 'w' && colourLetter != 'b') {
        std::printf("ERROR: Unknown color in piece '%s'\n", text);
        return;
    }
    const uint8_t colour = colourLetter == 'w' ? kWhite : kBlack;
    // The piece letter; a word of three characters is a pawn
    Piece       kind   = kPawn;
    const char* square = text + 1;
    if (length != 3) {
        kind = length >= 2 ? PieceForLetter(text[1]) : kEmpty;
        if (kind == kEmpty) {
            std::printf("ERROR: unknown piece in piece '%s'\n", text);
            return;
        }
        square = text + 2;
    }
    // The square, which must be on the board and empty
    const bool hasSquare = std::strlen(square) >= 2;
    const int  file = hasSquare ? std::tolower(static_cast<unsigned char>(square[0])) - 'a' + 1 : 0;
    const int  rank = hasSquare ? square[1] - '0' : 0;
    if (file < 1 || file > 8 || rank < 1 || rank > 8 || board[MakeSquare(file, rank)] != kEmpty) {
        std::printf("ERROR: wrong square in piece '%s'\n", text);
        return;
    }
    // The piece is placed, unless its colour has all its list slots taken
    if (!PlacePiece(Piece(kind | colour), MakeSquare(file, rank)))
        std::printf("ERROR: too many pieces in piece '%s'\n", text);
}

void EditPosition() {
    // The board starts empty with White's pieces first; the side to move stays
    const uint8_t side = sideToMove;
    positionEdited     = 1;
    ClearBoard();
    uint8_t colour = kWhite;
    // The GUI's lines until a full stop or the end of input
    char line[kLineBufferSize];
    while (NextCommandLine(line) && line[0] != '.') {
        const char c = line[0];
        if (c == 'c') {
            colour = Opponent(colour);
        } else if (c != '\0' && std::strchr("BKNPQR", c) != nullptr && line[1] >= 'a'
            && line[1] <= 'h' && line[2] >= '1' && line[2] <= '8') {
            const char text[5] = { colour == kWhite ? 'W' : 'B', c, line[1], line[2], '\0' };
            PlacePieceText(text);
        }
    }
    // The tables scaled to the new material, then the side to move, the castling
    // rights and the key that go with them
    ScaleOwnTables(PawnDivisor(pieceValue[kPawn | kWhite]));
    sideToMove = side;
    if (side == kBlack) keyHistory[pathLength] ^= movedHash;
    GrantCastlingRights();
    editedPositionPlayable = PositionIsPlayable();
    setUpRefused           = 0;
}

} // namespace quorvel
