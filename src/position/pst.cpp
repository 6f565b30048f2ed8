/*
 * Supplies the piece-square values that the positional scores are summed from. Constant printed
 * layouts are turned into square-indexed source tables, and each has a live copy that can be
 * divided in place or restored. BuildWorkingTables combines the live tables with the phase and
 * long-castle flags into per-colour working tables, then recomputes both positional sums. Lookups
 * read only the working tables, so a scaled or restored source table has no effect until the next
 * BuildWorkingTables.
 */
#include "position/pst.h"

#include <cstdio>
#include <cstring>

#include "base/report.h"
#include "position/game_state.h"
#include "position/move.h"

namespace quorvel {

namespace {

// A table as printed: rank 8 in the first row, the a-file in the first column.
using PrintedTable = std::array<int16_t, 64>;

// Runs at compile time and leaves zero in slots that belong to no square. Printed index 0 (row 0,
// column 0) goes to file 1, rank 8, which is a8; index 63 goes to file 8, rank 1, which is h1.
constexpr SourceTable FromPrinted(const PrintedTable& printed) {
    SourceTable t {};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) t[MakeSquare(col + 1, 8 - row)] = printed[row * 8 + col];
    return t;
}

// clang-format off
constexpr SourceTable kWhitePawnEndgame = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    20, 20, 20, 20, 20, 20, 20, 20,
    25, 25, 25, 25, 25, 25, 25, 25,
    30, 30, 30, 30, 30, 30, 30, 30,
    35, 35, 35, 35, 35, 35, 35, 35,
    40, 40, 40, 40, 40, 40, 40, 40,
    45, 45, 45, 45, 45, 45, 45, 45});

// Values fall by 5 per rank as a black pawn advances from rank 7 to rank 1, but BuildWorkingTables
// adds 6 per rank of advance, so the net gain is 1: rank 5 gives 40 + 54 - 30 = 64, rank 4 gives
// 35 + 54 - 24 = 65.
constexpr SourceTable kBlackPawnEndgame = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    50, 50, 50, 50, 50, 50, 50, 50,
    45, 45, 45, 45, 45, 45, 45, 45,
    40, 40, 40, 40, 40, 40, 40, 40,
    35, 35, 35, 35, 35, 35, 35, 35,
    30, 30, 30, 30, 30, 30, 30, 30,
    25, 25, 25, 25, 25, 25, 25, 25,
    20, 20, 20, 20, 20, 20, 20, 20});

// Shared by both colours and read at the same square for each, with no mirroring for Black.
constexpr SourceTable kKnightSource = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    -16, -10, -8, -8, -8, -8, -10, -16,
    -10, 0, 3, 4, 4, 3, 0, -10,
    -8, 4, 16, 16, 16, 7, 4, -8,
    -8, 4, 16, 16, 16, 6, 4, -8,
    -8, 2, 16, 16, 16, 5, 2, -8,
    -8, 1, 5, 5, 5, 5, 1, -8,
    -10, -3, 1, 3, 3, 1, -3, -10});

// Bishops, rooks, queens and pawns have a separate table per colour instead of a mirrored lookup,
// so an edit to White's values does not reach Black's.
constexpr SourceTable kWhiteBishop = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    13, 10, 10, 10, 10, 10, 10, 13,
    11, 14, 12, 12, 12, 12, 14, 11,
    13, 14, 16, 16, 16, 16, 14, 13,
    12, 13, 15, 17, 17, 15, 14, 12,
    11, 12, 13, 14, 14, 13, 12, 11,
    10, 10, 11, 11, 11, 11, 10, 10,
    8, 12, 8, 9, 9, 8, 12, 8});

constexpr SourceTable kBlackBishop = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    10, 8, 6, 4, 4, 6, 8, 10,
    8, 12, 8, 9, 9, 8, 12, 8,
    10, 10, 11, 11, 11, 11, 10, 10,
    11, 12, 13, 14, 14, 13, 12, 11,
    12, 13, 15, 17, 17, 15, 14, 12,
    13, 14, 16, 16, 16, 16, 14, 13,
    11, 14, 12, 12, 12, 12, 14, 11});

constexpr SourceTable kWhiteRook = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    30, 30, 30, 30, 30, 30, 30, 30,
    30, 30, 30, 30, 30, 30, 30, 30,
    30, 30, 30, 30, 30, 30, 30, 30,
    0, 1, 2, 30, 30, 30, 1, 0,
    0, 1, 2, 30, 30, 30, 1, 0,
    0, 1, 2, 30, 30, 30, 1, 0,
    8, 8, 8, 30, 30, 30, 8, 8});

constexpr SourceTable kBlackRook = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 30, 30, 30, 0, 0,
    8, 8, 8, 30, 30, 30, 8, 8,
    0, 1, 2, 30, 30, 30, 1, 0,
    0, 1, 2, 30, 30, 30, 1, 0,
    0, 1, 2, 30, 30, 30, 1, 0,
    30, 30, 30, 30, 30, 30, 30, 30,
    30, 30, 30, 30, 30, 30, 30, 30});

constexpr SourceTable kWhiteQueen = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    5, 6, 7, 8, 8, 7, 6, 5,
    5, 6, 7, 8, 8, 7, 6, 5,
    5, 6, 16, 16, 16, 7, 6, 5,
    6, 7, 16, 16, 16, 8, 7, 6,
    6, 7, 8, 9, 9, 8, 7, 6,
    5, 6, 7, 8, 8, 7, 6, 5,
    8, 8, 8, 8, 8, 8, 8, 8});

constexpr SourceTable kBlackQueen = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 2, 3, 3, 2, 1, 0,
    8, 8, 8, 8, 8, 8, 8, 8,
    5, 6, 7, 8, 8, 7, 6, 5,
    6, 7, 8, 9, 9, 8, 7, 6,
    6, 7, 16, 16, 16, 8, 7, 6,
    5, 6, 16, 16, 16, 7, 6, 5,
    5, 6, 7, 8, 8, 7, 6, 5});

constexpr SourceTable kKingSource = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    10, 30, 50, 70, 70, 50, 30, 10,
    20, 50, 80, 110, 110, 80, 50, 20,
    40, 70, 110, 160, 160, 110, 70, 40,
    40, 70, 110, 160, 160, 110, 70, 40,
    20, 50, 80, 110, 110, 80, 50, 20,
    40, 70, 110, 160, 160, 110, 70, 40,
    20, 50, 80, 110, 110, 80, 50, 20});

// Compared with kWhitePawn, the wings trade values: on rank 3 the a to c files get 6 and the f to
// h files 24, where kWhitePawn gives 24 and 6. The d and e files keep 16 and 12 there.
constexpr SourceTable kWhitePawnLongCastle = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    16, 16, 6, 6, 16, 0, 16, 0,
    -10, -20, 16, 12, 17, 16, 17, 0,
    -5, -5, -5, 16, 12, 20, 20, 20,
    6, 6, 6, 16, 12, 24, 24, 24,
    6, 6, 6, 16, 12, 28, 28, 28,
    16, 16, 16, 16, 12, 30, 30, 30});

constexpr SourceTable kBlackPawnLongCastle = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    16, 16, 16, 16, 12, 30, 30, 30,
    6, 6, 6, 16, 12, 28, 28, 28,
    6, 6, 6, 16, 12, 24, 24, 24,
    -5, -5, -5, 16, 12, 20, 20, 20,
    -10, -10, -10, 16, 12, 17, 16, 17,
    16, 16, 16, 6, 6, 16, 0, 16});

constexpr SourceTable kWhitePawn = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    16, 0, 16, 6, 6, 16, 16, 16,
    17, 16, 17, 16, 12, -10, -10, -10,
    20, 20, 20, 16, 12, -5, -5, -5,
    24, 24, 24, 16, 12, 6, 6, 6,
    28, 28, 20, 16, 12, 6, 6, 6,
    30, 30, 30, 16, 12, 16, 16, 16});

constexpr SourceTable kBlackPawn = FromPrinted({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    30, 30, 30, 16, 12, 16, 16, 16,
    28, 28, 28, 16, 12, 6, 6, 6,
    24, 24, 24, 16, 12, 6, 6, 6,
    20, 20, 20, 16, 12, -5, -5, -5,
    17, 16, 17, 16, 12, -10, -10, -10,
    16, 0, 16, 6, 6, 16, 16, 16});
// clang-format on

// Working tables by colour and kind index (pawn 0 .. king 5).
int16_t workingTables[kColourCount][6][kSquareSlots];

// The numbering must match the indices that BuildWorkingTables fills. The first matching test
// wins, so a code with several kind bits takes the earliest kind; -1 means no kind bit. It is
// constexpr because evalTableByCode is computed at compile time.
constexpr int KindIndex(Piece piece) {
    if (piece & kPawn) return 0;
    if (piece & kKnight) return 1;
    if (piece & kBishop) return 2;
    if (piece & kRook) return 3;
    if (piece & kQueen) return 4;
    if (piece & kKing) return 5;
    return -1;
}

// Ties a changeable table to its constant original; the pair owns neither.
struct TablePair {
    SourceTable*       live;
    const SourceTable* pristine;
};

} // namespace

SourceTable whitePawnEndgameTable    = kWhitePawnEndgame;
SourceTable blackPawnEndgameTable    = kBlackPawnEndgame;
SourceTable knightTable              = kKnightSource;
SourceTable whiteBishopTable         = kWhiteBishop;
SourceTable blackBishopTable         = kBlackBishop;
SourceTable whiteRookTable           = kWhiteRook;
SourceTable blackRookTable           = kBlackRook;
SourceTable whiteQueenTable          = kWhiteQueen;
SourceTable blackQueenTable          = kBlackQueen;
SourceTable kingTable                = kKingSource;
SourceTable whitePawnLongCastleTable = kWhitePawnLongCastle;
SourceTable blackPawnLongCastleTable = kBlackPawnLongCastle;
SourceTable whitePawnTable           = kWhitePawn;
SourceTable blackPawnTable           = kBlackPawn;

namespace {
// A source table needs an entry here to be restorable: RestoreSourceTables passes over an unlisted
// one, and PristineSourceTable hands it back as it stands.
const TablePair kTablePairs[14] = { { &whitePawnEndgameTable, &kWhitePawnEndgame },
    { &blackPawnEndgameTable, &kBlackPawnEndgame }, { &knightTable, &kKnightSource },
    { &whiteBishopTable, &kWhiteBishop }, { &blackBishopTable, &kBlackBishop },
    { &whiteRookTable, &kWhiteRook }, { &blackRookTable, &kBlackRook },
    { &whiteQueenTable, &kWhiteQueen }, { &blackQueenTable, &kBlackQueen },
    { &kingTable, &kKingSource }, { &whitePawnLongCastleTable, &kWhitePawnLongCastle },
    { &blackPawnLongCastleTable, &kBlackPawnLongCastle }, { &whitePawnTable, &kWhitePawn },
    { &blackPawnTable, &kBlackPawn } };

// Division truncates toward zero, so small values of either sign vanish: with m = 10, 17 becomes
// 1, -16 becomes -1 and -5 becomes 0. m must not be 0, and kSquareSlots must not exceed the source
// table size.
void DivideTable(SourceTable& table, int m) {
    for (int i = 0; i < kSquareSlots; ++i) table[i] = int16_t(table[i] / m);
}
} // namespace

// Matches by address, not by content, so a copy of a live table is not recognised and is returned
// unchanged.
const SourceTable& PristineSourceTable(const SourceTable& table) {
    for (const TablePair& pair : kTablePairs)
        if (pair.live == &table) return *pair.pristine;
    return table;
}

void RestoreSourceTables() {
    for (const TablePair& pair : kTablePairs) *pair.live = *pair.pristine;
}

namespace {
// Gives codes without a kind bit a readable table, so a lookup yields 0 instead of following a
// null pointer.
constexpr int16_t kNoValues[kSquareSlots] = {};
} // namespace

// Holds addresses, not values: BuildWorkingTables rewrites the working tables in place, so these
// pointers stay valid and never need rebuilding. constinit guarantees that they are set before any
// dynamic initialisation runs.
constinit const std::array<std::array<const int16_t*, kPieceCodeCount>, kColourCount>
    evalTableByCode = [] {
        std::array<std::array<const int16_t*, kPieceCodeCount>, kColourCount> tables {};
        for (int colour = 0; colour < kColourCount; ++colour)
            for (int code = 0; code < kPieceCodeCount; ++code) {
                const int kind       = KindIndex(Piece(code));
                tables[colour][code] = kind < 0 ? kNoValues : workingTables[colour][kind];
            }
        return tables;
    }();

// Callers must test for nullptr, as PositionalSum does. The returned table is writable and shared,
// not a copy.
int16_t* GetEvalTable(uint8_t colour, Piece piece) {
    const int kind = KindIndex(piece);
    if (kind < 0) {
        ReportFormat(ReportKind::kError, "ERROR: wrong piece %d in GetEvalTable\n", int(piece));
        return nullptr;
    }
    return workingTables[colour & kColourBit][kind];
}

// Must run again after endgameReached, longCastleFlag or a source table changes, since the working
// tables keep the earlier choice until then.
void BuildWorkingTables() {
    std::memset(workingTables, 0, sizeof workingTables);
    // One flag selects the pawn tables of both colours; the endgame branch uses neither.
    const SourceTable& wp = longCastleFlag ? whitePawnLongCastleTable : whitePawnTable;
    const SourceTable& bp = longCastleFlag ? blackPawnLongCastleTable : blackPawnTable;
    for (int file = 1; file <= 8; ++file) {
        for (int r = 1; r <= 8; ++r) {
            const Square sq              = MakeSquare(file, r);
            int16_t(&w)[6][kSquareSlots] = workingTables[kWhite];
            int16_t(&b)[6][kSquareSlots] = workingTables[kBlack];
            // The rank term changes direction with the phase: advancing costs a pawn 6 per rank
            // before the endgame and earns 6 in it. A white pawn on e4 gets 12 + 54 - 24 = 42
            // before the endgame and 30 + 24 = 54 in it. Black's term mirrors White's, as 54 - 6 *
            // r equals 6 * (9 - r).
            if (endgameReached) {
                w[0][sq] = int16_t(whitePawnEndgameTable[sq] + 6 * r);
                b[0][sq] = int16_t(blackPawnEndgameTable[sq] + 54 - 6 * r);
            } else {
                w[0][sq] = int16_t(wp[sq] + 54 - 6 * r);
                b[0][sq] = int16_t(bp[sq] + 6 * r);
            }
            w[1][sq] = b[1][sq] = knightTable[sq];
            w[2][sq]            = whiteBishopTable[sq];
            b[2][sq]            = blackBishopTable[sq];
            w[3][sq]            = whiteRookTable[sq];
            b[3][sq]            = blackRookTable[sq];
            w[4][sq]            = whiteQueenTable[sq];
            b[4][sq]            = blackQueenTable[sq];
            w[5][sq] = b[5][sq] = kingTable[sq];
        }
    }
    // The stored scores were summed from the previous table contents, so they have to be redone
    // here.
    ComputePositionalScores();
}

// The colour indexes pieceCount and pieceList unmasked, so it must be a valid colour. Each
// addition is cut back to 16 bits and wraps on overflow: 32767 + 1 gives -32768. A piece without a
// kind is reported and adds nothing.
int16_t PositionalSum(uint8_t colour) {
    int16_t sum = 0;
    for (int i = 0; i < pieceCount[colour]; ++i) {
        const PieceEntry& e = pieceList[colour][i];
        if (const int16_t* t = GetEvalTable(colour, e.piece)) sum = int16_t(sum + t[e.square]);
    }
    return sum;
}

// Needs working tables that are already built. The blank line appears only when separatorLines is
// set, and falls between the two sums.
void ComputePositionalScores() {
    positionalScore[kWhite] = PositionalSum(kWhite);
    if (separatorLines) Report(ReportKind::kRemark, "\n");
    positionalScore[kBlack] = PositionalSum(kBlack);
}

// Divides the live tables in place, so calls compound: m = 2 twice divides by about 4 until
// RestoreSourceTables is called. Only the tables of the current phase are touched, and the rank
// term added by BuildWorkingTables is never scaled.
void ScaleOwnTables(int m) {
    if (m < 1) return;
    if (computerSide != kWhite && computerSide != kBlack) return;
    const bool white = computerSide == kWhite;
    if (endgameReached) {
        DivideTable(white ? whitePawnEndgameTable : blackPawnEndgameTable, m);
        DivideTable(white ? whiteRookTable : blackRookTable, m);
    } else if (longCastleFlag) {
        DivideTable(white ? whitePawnLongCastleTable : blackPawnLongCastleTable, m);
    } else {
        DivideTable(white ? whitePawnTable : blackPawnTable, m);
    }
    // Both colours read kingTable, so this division changes the opponent's king values too.
    DivideTable(kingTable, m);
}

// A value of 100 gives 10 and 300 gives 3. Values from 501 to 1000 give 1, which changes nothing,
// and values above 1000 give 0, which ScaleOwnTables ignores.
int PawnDivisor(int pawnValue) {
    return pawnValue > 0 ? 1000 / pawnValue : 0;
}

} // namespace quorvel
