/*
 * Turns a FEN into the running position and back, and recomputes the running sums and the key to
 * check them. Loading goes in three steps: the fields are parsed into a scratch record, the checks
 * on both kings are tested with that record copied onto the real board for a moment, and only then
 * is the position built. A refusal in the first two steps therefore leaves the old position
 * standing. PrepareEngineTables must have run before, since building a position mixes in the hash
 * keys.
 */
#include "game/fen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/platform.h"
#include "base/settings.h"
#include "game/census.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/move.h"
#include "position/pst.h"

namespace quorvel {

namespace {

// An upper-case letter is a white piece, a lower-case one a black piece. kEmpty is the answer for
// a letter that names no piece, which ParsePlacement turns into a refusal.
Piece PieceFromFen(char c) {
    const uint8_t colour = std::isupper(static_cast<unsigned char>(c)) ? kWhite : kBlack;
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'p':
        return Piece(kPawn | colour);
    case 'n':
        return Piece(kKnight | colour);
    case 'b':
        return Piece(kBishop | colour);
    case 'r':
        return Piece(kRook | colour);
    case 'q':
        return Piece(kQueen | colour);
    case 'k':
        return Piece(kKing | colour);
    default:
        return kEmpty;
    }
}

// Expects a real piece: whatever is none of the first five kinds comes out as a king, so the
// caller must sort out empty squares first.
char FenLetter(Piece p) {
    const char* letters = "pnbrqk";
    int         kind    = (p & kPawn) ? 0
                   : (p & kKnight)    ? 1
                   : (p & kBishop)    ? 2
                   : (p & kRook)      ? 3
                   : (p & kQueen)     ? 4
                                      : 5;
    const char  c       = letters[kind];
    return (p & kColourBit) ? char(std::toupper(c)) : c;
}

// Digits only, so a sign as in "-1" or "+5" is refused before ParseInt sees the text.
bool IsWholeNumber(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The FEN as read so far, kept apart from the board until every test has passed. Slots that
// ParsePlacement does not fill stay kEmpty.
struct Parsed {
    Piece   squares[kSquareSlots] = {};
    uint8_t side                  = kWhite;
    uint8_t rights                = 0;
    Square  ep                    = kNoEnPassant;
};

// Returns false so that a parser can set the text and refuse in one return statement.
bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
}

bool ParsePlacement(const std::string& field, Parsed& p, std::string& error) {
    // file is the next file to fill, so 9 means a full rank. For "4P3" it goes from 1 to 5, the
    // pawn lands on the fifth file and makes it 6, and the 3 brings it to 9.
    int rank = 8, file = 1;
    for (char c : field) {
        if (c == '/') {
            if (file != 9)
                return Fail(error, "rank " + std::to_string(rank) + " does not have 8 squares");
            if (--rank < 1) return Fail(error, "more than 8 ranks");
            file = 1;
        } else if (c >= '1' && c <= '8') {
            // The sum may reach 9 but not pass it: in "p8" the pawn leaves 2, and 2 + 8 = 10 is
            // refused.
            file += c - '0';
            if (file > 9)
                return Fail(error, "rank " + std::to_string(rank) + " has more than 8 squares");
        } else {
            const Piece piece = PieceFromFen(c);
            if (piece == kEmpty)
                return Fail(error, std::string("unknown piece letter '") + c + "'");
            // Tested before the store, because file 9 is no square of the board.
            if (file > 8)
                return Fail(error, "rank " + std::to_string(rank) + " has more than 8 squares");
            p.squares[MakeSquare(file++, rank)] = piece;
        }
    }
    // Catches what no slash has tested: a last rank that is too short, and a placement that ends
    // before rank 1.
    if (rank != 1 || file != 9) return Fail(error, "the board does not have 8 ranks of 8 squares");
    return true;
}

// Holds the piece numbers to what one side may have, the king counted among the 16. The exactly
// one king per side is what lets LoadFen and CountChecks look up a king's square without a test
// for a missing one.
bool CheckMaterial(const Parsed& p, std::string& error) {
    int pieces[2] = { 0, 0 }, kings[2] = { 0, 0 };
    for (int sq = kA1; sq <= kH8; ++sq) {
        const Piece piece = p.squares[sq];
        if (piece == kEmpty) continue;
        ++pieces[piece & kColourBit];
        if (piece & kKing) ++kings[piece & kColourBit];
        if ((piece & kPawn) && (RankOf(Square(sq)) == 1 || RankOf(Square(sq)) == 8))
            return Fail(error, "a pawn stands on the first or last rank");
    }
    for (int c = 0; c < 2; ++c) {
        if (pieces[c] > kMaxPiecesPerSide) return Fail(error, "more than 16 pieces of a colour");
        if (kings[c] != 1) return Fail(error, "each side needs exactly one king");
    }
    return true;
}

// Needs the placement already parsed, as each letter is checked against the pieces on the home
// squares. Order and repeats of letters make no difference, since the bits are joined by OR: "qK"
// equals "Kq".
bool ParseRights(const std::string& field, Parsed& p, std::string& error) {
    if (field == "-") return true;
    struct RightLetter {
        char    letter;
        uint8_t bit;
        Square  king, rook;
        Piece   kingCode, rookCode;
    };
    static constexpr RightLetter kLetters[4]
        = { { 'K', kWhiteShort, kE1, kH1, kKing | kWhite, kRook | kWhite },
              { 'Q', kWhiteLong, kE1, kA1, kKing | kWhite, kRook | kWhite },
              { 'k', kBlackShort, kE8, kH8, kKing | kBlack, kRook | kBlack },
              { 'q', kBlackLong, kE8, kA8, kKing | kBlack, kRook | kBlack } };
    for (char c : field) {
        const RightLetter* found = nullptr;
        for (const RightLetter& r : kLetters)
            if (r.letter == c) found = &r;
        if (found == nullptr)
            return Fail(error, std::string("unknown castling letter '") + c + "'");
        if (p.squares[found->king] != found->kingCode || p.squares[found->rook] != found->rookCode)
            return Fail(
                error, std::string("castling right '") + c + "' without king and rook at home");
        p.rights |= found->bit;
    }
    return true;
}

// Needs the placement and p.side set first. For "e3" Black must be to move: the rank has to be 3,
// a white pawn must stand on e4, and e3 and e2 must be empty, as after e2-e4. Whether a pawn can
// capture there is not asked.
bool ParseEnPassant(const std::string& field, Parsed& p, std::string& error) {
    if (field == "-") return true;
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8')
        return Fail(error, "bad en-passant square '" + field + "'");
    const Square  sq       = MakeSquare(field[0] - 'a' + 1, field[1] - '0');
    const int     rank     = RankOf(sq);
    const uint8_t mover    = Opponent(p.side); // the side that made the double push
    const int     wantRank = p.side == kWhite ? 6 : 3;
    const Square  pawnSq   = p.side == kWhite ? Square(sq - kUp) : Square(sq + kUp);
    const Square  fromSq   = p.side == kWhite ? Square(sq + kUp) : Square(sq - kUp);
    if (rank != wantRank || p.squares[pawnSq] != Piece(kPawn | mover) || p.squares[sq] != kEmpty
        || p.squares[fromSq] != kEmpty)
        return Fail(error, "en-passant square '" + field + "' does not follow a double pawn push");
    p.ep = sq;
    return true;
}

// The half-move clock and the move number after the other fields: whole numbers, the
// clock from 0 and the move number from 1, and nothing after them.
bool ParseCounters(std::istringstream& in, int32_t& clock, std::string& error) {
    // A read that finds no more text leaves its string untouched, so missing counters keep these
    // defaults.
    std::string halfMoves = "0", moveNumber = "1", extra;
    in >> halfMoves >> moveNumber;
    int32_t number = 0;
    if (!IsWholeNumber(halfMoves) || !IsWholeNumber(moveNumber)
        || !ParseInt(halfMoves.c_str(), clock) || !ParseInt(moveNumber.c_str(), number)
        || number < 1)
        return Fail(error, "bad move counters '" + halfMoves + " " + moveNumber + "'");
    if (in >> extra) return Fail(error, "text after the move counters");
    return true;
}

// How many pieces give check to the side's king on the current board, as the move
// generator would count them.
int CountChecks(uint8_t side) {
    // FindChecksAndPins works on the global side to move and king square, so both are lent to it
    // and put back afterwards. The king is looked up on the board because kingSquare still belongs
    // to the old position while LoadFen tests the new one.
    const uint8_t savedSide = sideToMove;
    const Square  savedKing = kingSquare[side];
    sideToMove              = side;
    for (int sq = kA1; sq <= kH8; ++sq)
        if (board[sq] == Piece(kKing | side)) kingSquare[side] = Square(sq);
    FindChecksAndPins();
    const int checks = checkCount;
    sideToMove       = savedSide;
    kingSquare[side] = savedKing;
    return checks;
}

// Expects a fully checked record, as nothing is refused from here on. The rights, the en-passant
// square and the side are written for ply 0, and each is mixed into keyHistory[0] so that the key
// equals what ComputeKeyFromScratch finds.
void Build(const Parsed& p) {
    ClearBoard();
    for (int rank = 8; rank >= 1; --rank)
        for (int file = 1; file <= 8; ++file) {
            const Square sq = MakeSquare(file, rank);
            if (p.squares[sq] != kEmpty) PlacePiece(p.squares[sq], sq);
        }
    sideToMove      = p.side;
    castleRights[0] = p.rights;
    // The inner index is 0 for the short side and 1 for the long side, the same layout
    // ComputeKeyFromScratch uses.
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side)
            if (p.rights
                & (c == kWhite ? (side ? kWhiteLong : kWhiteShort)
                               : (side ? kBlackLong : kBlackShort)))
                keyHistory[0] ^= castlingHashTable[c][side];
    epSquare[0] = p.ep;
    // The file alone goes into the key; the rank follows from the side to move.
    if (p.ep != kNoEnPassant) keyHistory[0] ^= enPassantHashTable[FileOf(p.ep)];
    if (p.side == kBlack) keyHistory[0] ^= movedHash;
}

} // namespace

// The seed is pinned before GenerateKeys draws the keys, so that the given value decides them.
void PrepareEngineTables(int64_t seedSeconds) {
    PinSeedSeconds(seedSeconds);
    GenerateKeys();
    ClearBoard();
    BuildSquareTables();
    FillPieceLetters();
    RebuildPieceValues();
    BuildMoveCodeTables();
}

// The order of the parsers matters: rights need the placement, and the en-passant square needs the
// placement and the side. The counters are read first when asked for, so *halfMoveClock may be
// written even though a later test refuses the FEN; use it only after a true return.
bool LoadFen(const std::string& fen, std::string& error, int32_t* halfMoveClock) {
    std::istringstream in(fen);
    std::string        placement, side, rights = "-", ep = "-";
    if (!(in >> placement >> side))
        return Fail(error, "a FEN needs at least the board and the side to move");
    in >> rights >> ep;
    if (halfMoveClock != nullptr && !ParseCounters(in, *halfMoveClock, error)) return false;
    Parsed p;
    if (!ParsePlacement(placement, p, error) || !CheckMaterial(p, error)) return false;
    if (side != "w" && side != "b") return Fail(error, "the side to move must be w or b");
    p.side = side == "w" ? kWhite : kBlack;
    if (!ParseRights(rights, p, error) || !ParseEnPassant(ep, p, error)) return false;

    // The side that is not to move must not be in check: test on a scratch board.
    Piece saved[kBoardCells];
    // Only board and the bitboards change for the test, and they change together. Playing squares
    // alone are overwritten, so the border cells keep their off-board mark.
    std::memcpy(saved, board, sizeof board);
    for (int sq = 0; sq < kSquareSlots; ++sq)
        if (IsPlayingSquare(sq)) board[sq] = p.squares[sq];
    RebuildBitboards();
    Square enemyKing = kNoSquare;
    for (int sq = kA1; sq <= kH8; ++sq)
        if (board[sq] == Piece(kKing | Opponent(p.side))) enemyKing = Square(sq);
    const bool illegal = IsAttacked(enemyKing, p.side);
    // Must run while the scratch position is still on the board.
    const int  checks  = CountChecks(p.side);
    // The old position is put back before either verdict is acted on, so both refusals below leave
    // it whole.
    std::memcpy(board, saved, sizeof board);
    RebuildBitboards();
    if (illegal) return Fail(error, "the side not to move is in check");
    if (halfMoveClock != nullptr && checks > kCheckRecords)
        return Fail(error, "the side to move is in check three times");

    Build(p);
    return true;
}

// firstPlyClock changes only after a successful load. A clock beyond kMaxGamePly is cut down to it
// rather than refused.
bool SetUpFen(const std::string& fen, std::string& error) {
    int32_t halfMoves = 0;
    if (!LoadFen(fen, error, &halfMoves)) return false;
    firstPlyClock = uint16_t(halfMoves < kMaxGamePly ? halfMoves : kMaxGamePly);
    return true;
}

// Counts empty squares and writes the count before the next piece or at the end of the rank: a
// lone white king on e1 gives "4K3". The counters are fixed, so loading the text again loses the
// fifty-move count.
std::string CurrentFen() {
    std::string fen;
    for (int rank = 8; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 1; file <= 8; ++file) {
            const Piece p = board[MakeSquare(file, rank)];
            if (p == kEmpty) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += FenLetter(p);
        }
        if (empty) fen += char('0' + empty);
        if (rank > 1) fen += '/';
    }
    fen += sideToMove == kWhite ? " w " : " b ";
    // Rights and en-passant square are kept per ply, so the entries of the current ply are read,
    // not those of ply 0.
    const uint8_t r = castleRights[pathLength];
    std::string   rights;
    if (r & kWhiteShort) rights += 'K';
    if (r & kWhiteLong) rights += 'Q';
    if (r & kBlackShort) rights += 'k';
    if (r & kBlackLong) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    const Square ep = epSquare[pathLength];
    if (ep == kNoEnPassant)
        fen += " -";
    else
        fen += std::string(" ") + char('a' + FileOf(ep) - 1) + char('0' + RankOf(ep));
    return fen + " 0 1";
}

// Must mix in the same terms as Build. XOR makes the order of the terms irrelevant, and a piece
// for which GetHashTable returns null adds nothing.
HashKey ComputeKeyFromScratch() {
    HashKey key { 0, 0 };
    for (int sq = kA1; sq <= kH8; ++sq) {
        const Piece p = board[sq];
        if (p == kEmpty || p >= kOffBoard) continue;
        if (const HashKey* z = GetHashTable(p & kColourBit, p)) key ^= z[sq];
    }
    const uint8_t r = castleRights[pathLength];
    if (r & kWhiteShort) key ^= castlingHashTable[kWhite][0];
    if (r & kWhiteLong) key ^= castlingHashTable[kWhite][1];
    if (r & kBlackShort) key ^= castlingHashTable[kBlack][0];
    if (r & kBlackLong) key ^= castlingHashTable[kBlack][1];
    if (epSquare[pathLength] != kNoEnPassant)
        key ^= enPassantHashTable[FileOf(epSquare[pathLength])];
    if (sideToMove == kBlack) key ^= movedHash;
    return key;
}

int32_t MaterialFromScratch(uint8_t colour) {
    int32_t total = 0;
    // Sums over the piece list, not the board, so it is only as good as the list;
    // PositionIsConsistent compares the two first.
    for (int i = 0; i < pieceCount[colour]; ++i)
        total += pieceValue[pieceList[colour][i].piece & 0x7F];
    return total;
}

int16_t PositionalFromScratch(uint8_t colour) {
    return PositionalSum(colour);
}

// Stops at the first mismatch, so one message is printed per call. The order goes from the board
// and lists to the values derived from them, which keeps the message close to the cause.
bool PositionIsConsistent(const char* where, bool checkPositional) {
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "position check failed at %s: %s\n", where, what);
        return false;
    };
    int onBoard[2] = { 0, 0 };
    for (int cell = 0; cell < kBoardCells; ++cell) {
        const Piece p = board[cell];
        if (!IsPlayingSquare(cell)) {
            if (p != kOffBoard) return fail("a border cell is not 0x80");
            continue;
        }
        if (p == kEmpty) continue;
        if (p >= kOffBoard || !(p & kKindMask)) return fail("a square holds no piece code");
        const int c = p & kColourBit;
        ++onBoard[c];
        // The index is compared with the live count first, so that a stale index does not reach an
        // entry past the end of the list.
        if (pieceIndex[cell] >= pieceCount[c] || pieceList[c][pieceIndex[cell]].square != cell
            || pieceList[c][pieceIndex[cell]].piece != p)
            return fail("board and piece list disagree");
        if ((p & kKing) && kingSquare[c] != cell) return fail("king square is stale");
    }
    for (int c = 0; c < 2; ++c) {
        // The loop above proves that each piece on the board has its list entry; equal counts then
        // rule out entries left over without a piece.
        if (onBoard[c] != pieceCount[c]) return fail("piece count differs from the board");
        if (MaterialFromScratch(uint8_t(c)) != materialTotal[c])
            return fail("material total differs");
        if (checkPositional && PositionalFromScratch(uint8_t(c)) != positionalScore[c])
            return fail("positional score differs");
    }
    if (!BitboardsMatchBoard()) return fail("bitboards differ from the board");
    if (!(ComputeKeyFromScratch() == keyHistory[pathLength])) return fail("hash key differs");
    return true;
}

} // namespace quorvel
