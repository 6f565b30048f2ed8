/*
 * Draws random 64-bit keys for hashing positions and serves them through tables by piece, colour
 * and square. GenerateKeys seeds the generator, then DrawKey builds each key from two halves drawn
 * through RandomDraw; the generator state is shared, so the order of draws decides every key. The
 * tables by piece code hold only addresses, so they show the keys as soon as these are drawn, but
 * until GenerateKeys has run every key is zero. CheckKeys is meant for afterwards: it reports
 * duplicates and does not replace them.
 */
#include "position/keys.h"

#include <cstdio>
#include <initializer_list>

#include "base/platform.h"
#include "base/report.h"

namespace quorvel {

HashKey pawnHashTable[kColourCount][kSquareSlots];
HashKey knightHashTable[kColourCount][kSquareSlots];
HashKey bishopHashTable[kColourCount][kSquareSlots];
HashKey rookHashTable[kColourCount][kSquareSlots];
HashKey queenHashTable[kColourCount][kSquareSlots];
HashKey kingHashTable[kColourCount][kSquareSlots];
HashKey enPassantHashTable[kFileSlots];
HashKey castlingHashTable[kColourCount][2];
HashKey movedHash;

namespace {

// XOR with a zero key leaves a hash unchanged, so a code without a kind can be looked up without a
// null test.
constexpr HashKey kNoKeys[kSquareSlots] = {};

} // namespace

// Built from array addresses alone, so it is ready before any dynamic initialisation runs. The
// first matching kind bit wins, in the same order as in GetHashTable.
constinit const std::array<const HashKey*, kPieceCodeCount> hashTableByCode = [] {
    std::array<const HashKey*, kPieceCodeCount> tables {};
    for (int code = 0; code < kPieceCodeCount; ++code) {
        const int c  = code & kColourBit;
        tables[code] = (code & kPawn) ? pawnHashTable[c]
            : (code & kKnight)        ? knightHashTable[c]
            : (code & kBishop)        ? bishopHashTable[c]
            : (code & kRook)          ? rookHashTable[c]
            : (code & kQueen)         ? queenHashTable[c]
            : (code & kKing)          ? kingHashTable[c]
                                      : kNoKeys;
    }
    return tables;
}();

// Here the outer index chooses the colour and the colour bit inside the code is ignored.
constinit const std::array<std::array<const HashKey*, kPieceCodeCount>, kColourCount>
    hashTableByColourAndCode = [] {
        std::array<std::array<const HashKey*, kPieceCodeCount>, kColourCount> tables {};
        for (int colour = 0; colour < kColourCount; ++colour)
            for (int code = 0; code < kPieceCodeCount; ++code)
                tables[colour][code] = (code & kPawn) ? pawnHashTable[colour]
                    : (code & kKnight)                ? knightHashTable[colour]
                    : (code & kBishop)                ? bishopHashTable[colour]
                    : (code & kRook)                  ? rookHashTable[colour]
                    : (code & kQueen)                 ? queenHashTable[colour]
                    : (code & kKing)                  ? kingHashTable[colour]
                                                      : kNoKeys;
        return tables;
    }();

namespace {

// Generator state: x = x2 * 2^32 + x1 * 2^16 + x0, multiplier a, addend c.
uint16_t x[3];
uint16_t a[3];
uint16_t addend;

constexpr uint16_t kSeedLowWord   = 0x330E;
constexpr uint16_t kMultiplier[3] = { 0xE66D, 0xDEEC, 0x0005 };
constexpr uint16_t kAddend        = 0xB;
constexpr double   kHalfScale     = 4294967295.0;

// Scales a draw to 32 bits and repeats it while the truncated result is zero, so both halves of a
// drawn key are nonzero and it can't equal a kNoKeys entry. The largest draw, just below 1,
// truncates to 4294967294, which still fits.
uint32_t DrawHalf() {
    uint32_t half;
    do {
        half = uint32_t(RandomDraw() * kHalfScale);
    } while (half == 0);
    return half;
}

void DrawKey(HashKey& key) {
    key.lo = DrawHalf();
    key.hi = DrawHalf();
}

// Both arrays are indexed by the same kind number, so their orders must agree or CheckKeys would
// name the wrong table.
HashKey* const    kPieceTables[6]     = { &pawnHashTable[0][0], &knightHashTable[0][0],
           &bishopHashTable[0][0], &rookHashTable[0][0], &queenHashTable[0][0], &kingHashTable[0][0] };
const char* const kPieceTableNames[6] = { "pawnHashTable", "knightHashTable", "bishopHashTable",
    "rookHashTable", "queenHashTable", "kingHashTable" };

// Treats the two colour rows as one run of keys: colour 1 and square sq give element kSquareSlots
// + sq.
HashKey& PieceKey(int kind, int colour, int sq) {
    return kPieceTables[kind][colour * kSquareSlots + sq];
}

// Visits every key that takes part in the uniqueness check.
template <typename F> void ForEachKey(F f) {
    for (int sq = 0; sq < kSquareSlots; ++sq) {
        // Slots off the board are never drawn and stay zero; visiting them would compare keys no
        // piece uses.
        if (!IsPlayingSquare(sq)) continue;
        for (int kind = 0; kind < 6; ++kind)
            for (int colour = 0; colour < kColourCount; ++colour) f(PieceKey(kind, colour, sq));
    }
    for (int file = 1; file <= 8; ++file) f(enPassantHashTable[file]);
    f(movedHash);
    for (int colour = 0; colour < kColourCount; ++colour)
        for (int i = 0; i < 2; ++i) f(castlingHashTable[colour][i]);
}

// The key itself is among those visited, so exactly one match means unique. An all-zero key fails
// at once, which also exposes one that was never drawn.
bool IsUnique(const HashKey& key) {
    if (key.lo == 0 && key.hi == 0) return false;
    int equal = 0;
    ForEachKey([&](const HashKey& other) { equal += other == key; });
    return equal == 1;
}

} // namespace

void SeedRandom(int64_t seconds) {
    x[0] = kSeedLowWord;
    // Only the low 32 bits of the seconds reach the state: 65537 gives x[1] = 1 and x[2] = 1.
    // Equal low bits repeat the whole sequence.
    x[1] = uint16_t(seconds & 0xFFFF);
    x[2] = uint16_t((seconds >> 16) & 0xFFFF);
    for (int i = 0; i < 3; ++i) a[i] = kMultiplier[i];
    addend = kAddend;
}

double RandomDraw() {
    // x = (a * x + c) mod 2^48, word by word.
    const uint32_t t0 = uint32_t(a[0]) * x[0] + addend;
    // Two 16-bit products plus a carry can exceed 32 bits, hence the 64-bit sums; t0 has a single
    // product and fits in 32.
    const uint64_t t1 = uint64_t(a[0]) * x[1] + uint64_t(a[1]) * x[0] + (t0 >> 16);
    const uint64_t t2
        = uint64_t(a[0]) * x[2] + uint64_t(a[1]) * x[1] + uint64_t(a[2]) * x[0] + (t1 >> 16);
    // The state is stored only now because t1 and t2 need the old words. Each cast keeps the low
    // 16 bits, and dropping the top of t2 is the reduction modulo 2^48.
    x[0] = uint16_t(t0);
    x[1] = uint16_t(t1);
    x[2] = uint16_t(t2);
    // Divides the 48-bit state by 2^48 word by word; a double holds 48 bits exactly, so the result
    // stays below 1.
    return double(x[0]) / 281474976710656.0 + double(x[1]) / 4294967296.0 + double(x[2]) / 65536.0;
}

void GenerateKeys() {
    SeedRandom(SeedSeconds());
    for (int file = 1; file <= 8; ++file) {
        for (int rank = 1; rank <= 8; ++rank) {
            const Square sq = MakeSquare(file, rank);
            for (int kind = 0; kind < 6; ++kind) {
                DrawKey(PieceKey(kind, kWhite, sq));
                DrawKey(PieceKey(kind, kBlack, sq));
            }
            // Drawn again for each rank, as the keys after this loop are for each file; the last
            // draw stays. Removing a repeat would shift the sequence and change the keys drawn
            // after it.
            DrawKey(enPassantHashTable[file]);
        }
        DrawKey(movedHash);
        DrawKey(castlingHashTable[kWhite][0]);
        DrawKey(castlingHashTable[kWhite][1]);
        DrawKey(castlingHashTable[kBlack][0]);
        DrawKey(castlingHashTable[kBlack][1]);
    }
}

// Each key is compared with the full set, so the cost grows with the square of the key count, and
// both keys of an equal pair are reported.
void CheckKeys() {
    static const char* const kColourNames[2] = { "Black", "White" };
    for (int file = 1; file <= 8; ++file) {
        for (int rank = 1; rank <= 8; ++rank) {
            const Square sq      = MakeSquare(file, rank);
            char         name[3] = { char('a' + file - 1), char('0' + rank), '\0' };
            for (int kind = 0; kind < 6; ++kind)
                for (int colour : { kWhite, kBlack })
                    if (!IsUnique(PieceKey(kind, colour, sq)))
                        ReportFormat(ReportKind::kError, "ERROR: %s[ %s ][ %s ] not unique\n",
                            kPieceTableNames[kind], kColourNames[colour], name);
        }
        if (!IsUnique(enPassantHashTable[file]))
            ReportFormat(
                ReportKind::kError, "ERROR: enPassantHashTable[ %c ] not unique\n", 'A' + file - 1);
    }
    if (!IsUnique(movedHash)) Report(ReportKind::kError, "ERROR: movedHash not unique\n");
    for (int i = 0; i < 2; ++i) {
        if (!IsUnique(castlingHashTable[kWhite][i]))
            ReportFormat(
                ReportKind::kError, "ERROR: castlingHashTable[ White ][ %d ] not unique\n", i);
        if (!IsUnique(castlingHashTable[kBlack][i]))
            ReportFormat(
                ReportKind::kError, "ERROR: castlingHashTable[ Black ][ %d ] not unique\n", i);
    }
}

const HashKey* GetHashTable(uint8_t colour, Piece piece) {
    // The colour comes from the argument, not from the piece code, and the mask keeps the row
    // index in range.
    const int c = colour & kColourBit;
    if (piece & kPawn) return pawnHashTable[c];
    if (piece & kKnight) return knightHashTable[c];
    if (piece & kBishop) return bishopHashTable[c];
    if (piece & kRook) return rookHashTable[c];
    if (piece & kQueen) return queenHashTable[c];
    if (piece & kKing) return kingHashTable[c];
    ReportFormat(ReportKind::kError, "ERROR: wrong piece %d in GetHashTable\n", int(piece));
    return nullptr;
}

} // namespace quorvel
