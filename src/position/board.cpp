/*
 * Holds the engine's one position in global state and fills the geometry tables that let a walk
 * across the board do without bounds checks. Order matters: the tables are built on a cleared
 * board, because the helper that tests a cell accepts only empty ones, and pieces go down
 * afterwards. Each placement updates the mailbox, bitboards, piece list, material total and
 * current key together, so that they keep describing the same position.
 */
#include "position/board.h"

#include <cstring>
#include <initializer_list>

#include "position/bitboards.h"
#include "position/keys.h"
#include "position/move.h"
#include "position/pst.h"

namespace quorvel {

Piece      board[kBoardCells];
PieceEntry pieceList[kColourCount][kMaxPiecesPerSide];
uint8_t    pieceCount[kColourCount];
// Back-index into pieceList. Index 0 is a valid entry as well as the cleared value, so only
// board[] tells whether a square is occupied.
uint8_t    pieceIndex[kSquareSlots];
Square     kingSquare[kColourCount];
uint8_t    sideToMove = kWhite;
int32_t    materialTotal[kColourCount];
int16_t    positionalScore[kColourCount];
uint16_t   pieceValue[kPieceCodeCount];
uint16_t   historyTable[kColourCount][kSquareSlots][kSquareSlots];

Square  knightTargets[kSquareSlots][kKnightSlots];
Square  diagonalRays[kSquareSlots][kRayDirections][kDiagonalRaySlots];
Square  orthogonalRays[kSquareSlots][kRayDirections][kOrthogonalRaySlots];
Square  pawnPushTargets[kColourCount][kSquareSlots][2];
Square  pawnCaptureTargets[kColourCount][kSquareSlots][2];
int16_t pinDirection[kSquareSlots];
char    pieceLetters[256];

namespace {

// Each kind twice, Black's even code and then White's with the colour bit set: 2 and 3 are the
// pawns, 64 and 65 the kings.
constexpr Piece kPieceCodes[12] = { 2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65 };

// True only for an empty cell, so a piece standing on the board would cut rays short and drop
// targets while the tables are built.
bool OnBoard(int cell) {
    return cell >= 0 && cell < kBoardCells && board[cell] == kEmpty;
}

// Writes into a flattened [square][direction][slot] table. The caller zeroes it first, and that
// supplies the terminator: a ray has at most 7 squares, fewer than either width, so a 0 always
// follows the last one.
void BuildRays(const int16_t* directions, Square* rays, int width) {
    for (int sq = 0; sq < kSquareSlots; ++sq) {
        if (!IsPlayingSquare(sq)) continue;
        for (int i = 0; i < kRayDirections; ++i) {
            Square* ray = rays + (sq * kRayDirections + i) * width;
            int     n   = 0;
            for (int t = sq + directions[i]; OnBoard(t); t += directions[i]) ray[n++] = Square(t);
        }
    }
}

} // namespace

void ClearBoard() {
    // The border cells and the empty squares
    std::memset(board, kOffBoard, sizeof board);
    for (int sq = 0; sq < kSquareSlots; ++sq)
        if (IsPlayingSquare(sq)) board[sq] = kEmpty;
    ClearBitboards();
    // White to move, empty piece lists, no kings
    sideToMove         = kWhite;
    pieceCount[kBlack] = pieceCount[kWhite] = 0;
    for (int sq = kA1; sq <= kH8; ++sq) pieceIndex[sq] = 0;
    kingSquare[kBlack] = kingSquare[kWhite] = kNoSquare;
    // An empty path, and ply 0 without rights or en-passant square
    validPlies            = 0;
    pathLength            = 0;
    epSquare[0]           = kNoEnPassant;
    castleRights[0]       = 0;
    // Placing a piece XORs its key into the entry at pathLength, so both must start at zero for
    // the key to depend on the pieces alone.
    keyHistory[0]         = HashKey { 0, 0 };
    lastIrreversible[0]   = 0;
    firstPlyClock         = 0;
    materialTotal[kBlack] = materialTotal[kWhite] = 0;
    // The positional sums of the empty board, a fresh history, no last move
    ComputePositionalScores();
    std::memset(historyTable, 0, sizeof historyTable);
    lastMoveTo = kNoSquare;
}

void BuildSquareTables() {
    std::memset(knightTargets, 0, sizeof knightTargets);
    for (int sq = 0; sq < kSquareSlots; ++sq) {
        if (!IsPlayingSquare(sq)) continue;
        int n = 0;
        for (int16_t d : knightDirections)
            if (OnBoard(sq + d)) knightTargets[sq][n++] = Square(sq + d);
    }
    std::memset(diagonalRays, 0, sizeof diagonalRays);
    BuildRays(diagonalDirections, &diagonalRays[0][0][0], kDiagonalRaySlots);
    std::memset(orthogonalRays, 0, sizeof orthogonalRays);
    BuildRays(orthogonalDirections, &orthogonalRays[0][0][0], kOrthogonalRaySlots);

    std::memset(pawnPushTargets, 0, sizeof pawnPushTargets);
    for (int sq = 0; sq < kSquareSlots; ++sq) {
        if (!IsPlayingSquare(sq)) continue;
        if (RankOf(Square(sq)) == 2) pawnPushTargets[kWhite][sq][1] = Square(sq + 2 * kUp);
        if (RankOf(Square(sq)) == 7) pawnPushTargets[kBlack][sq][1] = Square(sq - 2 * kUp);
        // No board test here: from the last rank the target is a border cell, such as 145 + 16 =
        // 161 for a white pawn on a8.
        pawnPushTargets[kWhite][sq][0] = Square(sq + kUp);
        pawnPushTargets[kBlack][sq][0] = Square(sq - kUp);
    }

    std::memset(pawnCaptureTargets, 0, sizeof pawnCaptureTargets);
    for (int sq = 0; sq < kSquareSlots; ++sq) {
        if (!IsPlayingSquare(sq)) continue;
        const int rank = RankOf(Square(sq));
        for (int k = 0; k < 2; ++k) {
            if (rank <= 7) {
                const int t                       = sq + pawnCaptureDirections[kWhite][k];
                // The two slots keep their direction and are not packed. From h2 (56) slot 0 would
                // be 73, off the board, and becomes kNoSquare, while slot 1 holds 71 (g3), so a
                // reader must not stop at the first 0.
                pawnCaptureTargets[kWhite][sq][k] = OnBoard(t) ? Square(t) : kNoSquare;
            }
            if (rank >= 2) {
                const int t                       = sq + pawnCaptureDirections[kBlack][k];
                pawnCaptureTargets[kBlack][sq][k] = OnBoard(t) ? Square(t) : kNoSquare;
            }
        }
    }
    // Has to come last, since the masks are derived from the ray and pawn tables filled above.
    BuildBitboardTables();
}

bool PlacePiece(Piece piece, Square square) {
    const uint8_t c = piece & kColourBit;
    // The playing-square test comes first because it keeps the board[] read within the array. All
    // refusals happen before anything is written.
    if (!IsPlayingSquare(square) || board[square] != kEmpty || pieceCount[c] >= kMaxPiecesPerSide
        || piece >= kOffBoard)
        return false;
    // The square, the piece list and the king's square
    board[square] = piece;
    TogglePieceBits(piece, square);
    // The old count is the new piece's index: with three pieces listed, the fourth gets index 3
    // and the count becomes 4.
    const uint8_t i    = pieceCount[c];
    pieceIndex[square] = i;
    pieceList[c][i]    = PieceEntry { square, piece };
    pieceCount[c]      = uint8_t(i + 1);
    if (piece & kKing) kingSquare[c] = square;
    // The material total, and the engine's tables scaled to the pawn's value
    materialTotal[c] += pieceValue[piece];
    ScaleOwnTables(PawnDivisor(pieceValue[kPawn | kWhite]));
    // The position's key
    if (const HashKey* z = GetHashTable(c, piece)) keyHistory[pathLength] ^= z[square];
    return true;
}

// List order follows placement: for each colour knights take indexes 0-1, bishops 2-3, rooks 4-5,
// the queen 6, the king 7 and the pawns 8-15 from the a-file on.
void SetupInitialPosition() {
    static constexpr Piece backRank[8]
        = { kKnight, kKnight, kBishop, kBishop, kRook, kRook, kQueen, kKing };
    static constexpr int backFiles[8] = { 2, 7, 3, 6, 1, 8, 4, 5 };
    for (uint8_t colour : { kWhite, kBlack }) {
        const int homeRank = colour == kWhite ? 1 : 8;
        const int pawnRank = colour == kWhite ? 2 : 7;
        for (int i = 0; i < 8; ++i)
            PlacePiece(Piece(backRank[i] | colour), MakeSquare(backFiles[i], homeRank));
        for (int file = 1; file <= 8; ++file)
            PlacePiece(Piece(kPawn | colour), MakeSquare(file, pawnRank));
    }
    castleRights[pathLength] = kAllRights;
    // XOR toggles, so each of the four rights is mixed in exactly once, on top of the piece keys
    // already gathered.
    keyHistory[pathLength] ^= castlingHashTable[kWhite][0];
    keyHistory[pathLength] ^= castlingHashTable[kWhite][1];
    keyHistory[pathLength] ^= castlingHashTable[kBlack][0];
    keyHistory[pathLength] ^= castlingHashTable[kBlack][1];
}

void FillPieceLetters() {
    std::memset(pieceLetters, '#', sizeof pieceLetters);
    for (Piece code : kPieceCodes) pieceLetters[code] = ' ';
}

} // namespace quorvel
