// The key generator, the key tables and the uniqueness self-check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/platform.h"
#include "position/board.h"
#include "position/keys.h"
#include "support/capture.h"

namespace quorvel::test {
namespace {

// The last seed needs more than 32 bits. srand48 takes only the low 32 bits of its argument, so
// 0x12345678ABCD has to give the same draws as 0x5678ABCD.
const int64_t kSeeds[] = { 0, 1, 1234567, 1766300000, 0x7FFFFFFF, 0x12345678ABCDLL };

TEST(KeysTest, DrawsFollowTheCLibraryDrand48) {
    for (const int64_t t : kSeeds) {
        SeedRandom(t);
        srand48(long(t));
        // Both generators advance by one draw per pass and so stay in step, which allows comparing
        // the doubles for exact equality.
        for (int i = 0; i < 2000; ++i) {
            const double expected = drand48();
            const double actual   = RandomDraw();
            ASSERT_EQ(actual, expected) << "seed " << t << " draw " << i;
            ASSERT_GE(actual, 0.0);
            ASSERT_LT(actual, 1.0);
        }
    }
}

// Every key table in the order the generator fills it, with drand48 as the reference.
std::vector<HashKey> ReferenceKeys(int64_t t) {
    srand48(long(t));
    auto half = [] {
        uint32_t h;
        // The product stays below 4294967295 and is truncated, so a draw smaller than 1/4294967295
        // gives 0 and is repeated. A repeat moves all later keys on by one draw, so generator and
        // reference must share this rule.
        do h = uint32_t(drand48() * 4294967295.0);
        while (h == 0);
        return h;
    };
    std::vector<HashKey> keys;
    // Each of the eight files takes eight ranks of 13 keys (twelve piece keys and one en-passant
    // key) and then five more: 109 per file, 872 in all.
    for (int i = 0; i < 8 * (8 * 13 + 5); ++i) {
        const uint32_t lo = half();
        keys.push_back({ lo, half() });
    }
    return keys;
}

// Reads the finished tables back in draw order, so that index i means the same draw here and in
// ReferenceKeys. A draw that a later one overwrote leaves a zero key as placeholder; without it
// the following entries would shift. The surviving en-passant key of file 1 lands at 7 * 13 + 12 =
// 103.
std::vector<HashKey> GeneratedKeysInDrawOrder() {
    const HashKey(*const pieces[6])[kSquareSlots] = { pawnHashTable, knightHashTable,
        bishopHashTable, rookHashTable, queenHashTable, kingHashTable };
    std::vector<HashKey> keys;
    for (int file = 1; file <= 8; ++file) {
        for (int rank = 1; rank <= 8; ++rank) {
            const Square sq = MakeSquare(file, rank);
            for (const auto* table : pieces) {
                keys.push_back(table[kWhite][sq]);
                keys.push_back(table[kBlack][sq]);
            }
            // The en-passant key is drawn anew at every rank; its last draw stays.
            keys.push_back(rank == 8 ? enPassantHashTable[file] : HashKey {});
        }
        // These five keys are drawn at the end of every file and the draws of file 8 survive,
        // which puts movedHash at 7 * 109 + 104 = 867.
        const bool last = file == 8;
        keys.push_back(last ? movedHash : HashKey {});
        keys.push_back(last ? castlingHashTable[kWhite][0] : HashKey {});
        keys.push_back(last ? castlingHashTable[kWhite][1] : HashKey {});
        keys.push_back(last ? castlingHashTable[kBlack][0] : HashKey {});
        keys.push_back(last ? castlingHashTable[kBlack][1] : HashKey {});
    }
    return keys;
}

TEST(KeysTest, GenerateKeysDrawsInItsFixedOrderAndIsReproducible) {
    for (const int64_t t : { int64_t(7), int64_t(1234567), int64_t(1766300000) }) {
        PinSeedSeconds(t);
        GenerateKeys();
        const std::vector<HashKey> generated = GeneratedKeysInDrawOrder();
        const std::vector<HashKey> reference = ReferenceKeys(t);
        ASSERT_EQ(generated.size(), reference.size());
        ASSERT_EQ(generated.size(), 1744u / 2);
        for (size_t i = 0; i < generated.size(); ++i) {
            // Overwritten draws (en-passant and the per-file keys) are skipped.
            if (generated[i] == HashKey {}) continue;
            ASSERT_EQ(generated[i], reference[i]) << "seed " << t << " key " << i;
        }
        const HashKey moved = movedHash;
        // The seed is still pinned, so a second run has to rebuild the same tables. The vector
        // holds copies and therefore still has the keys of the first run.
        GenerateKeys();
        EXPECT_EQ(movedHash, moved);
        EXPECT_EQ(GeneratedKeysInDrawOrder(), generated);
    }
}

TEST(KeysTest, HalvesAreNonZeroAndNonPlayingEntriesAreZero) {
    PinSeedSeconds(1234567);
    GenerateKeys();
    const HashKey(*const pieces[6])[kSquareSlots] = { pawnHashTable, knightHashTable,
        bishopHashTable, rookHashTable, queenHashTable, kingHashTable };
    for (const auto* table : pieces) {
        for (int c = 0; c < kColourCount; ++c) {
            int zeros = 0;
            for (int sq = 0; sq < kSquareSlots; ++sq) {
                const HashKey& k = table[c][sq];
                if (IsPlayingSquare(sq)) {
                    EXPECT_NE(k.lo, 0u) << sq;
                    EXPECT_NE(k.hi, 0u) << sq;
                } else {
                    zeros += k == HashKey {};
                }
            }
            // The count is exact: a key left in even one non-playing slot lowers it and fails the
            // test.
            EXPECT_EQ(zeros, 89);
        }
    }
    for (int file = 1; file <= 8; ++file) {
        EXPECT_NE(enPassantHashTable[file].lo, 0u);
        EXPECT_NE(enPassantHashTable[file].hi, 0u);
    }
    for (int c = 0; c < kColourCount; ++c)
        for (int i = 0; i < 2; ++i) EXPECT_NE(castlingHashTable[c][i].lo, 0u);
    EXPECT_NE(movedHash.hi, 0u);
}

TEST(KeysTest, CheckKeysIsSilentForUniqueKeysAndNamesPlantedDuplicates) {
    PinSeedSeconds(1234567);
    GenerateKeys();
    EXPECT_EQ(CaptureStdout([] { CheckKeys(); }), "");

    struct Plant {
        HashKey*    target;
        HashKey*    source;
        const char* expected;
    };
    const Square c3 = MakeSquare(3, 3), h8 = MakeSquare(8, 8);
    // The errors come in the order of the checker's tables, not target first: the second row
    // overwrites movedHash, yet the en-passant key is named before it. Both holders of a shared
    // key are reported.
    const Plant  plants[] = {
         { &knightHashTable[kBlack][c3], &rookHashTable[kWhite][h8],
             "ERROR: knightHashTable[ Black ][ c3 ] not unique\n"
              "ERROR: rookHashTable[ White ][ h8 ] not unique\n" },
         { &movedHash, &enPassantHashTable[4],
             "ERROR: enPassantHashTable[ D ] not unique\nERROR: movedHash not unique\n" },
         { &castlingHashTable[kBlack][1], &castlingHashTable[kWhite][0],
             "ERROR: castlingHashTable[ White ][ 0 ] not unique\n"
              "ERROR: castlingHashTable[ Black ][ 1 ] not unique\n" },
    };
    for (const Plant& p : plants) {
        // Saved by value because the target is overwritten. Putting it back leaves exactly one
        // duplicate pair for the next row.
        const HashKey saved = *p.target;
        *p.target           = *p.source;
        EXPECT_EQ(CaptureStdout([] { CheckKeys(); }), p.expected);
        *p.target = saved;
    }
    // A key of two zero halves is never unique, even when no other key equals it.
    const HashKey saved                     = pawnHashTable[kWhite][MakeSquare(1, 1)];
    // Non-playing slots hold zero keys too, but the check was silent about them above, so a1 is
    // the one entry named.
    pawnHashTable[kWhite][MakeSquare(1, 1)] = HashKey {};
    EXPECT_EQ(
        CaptureStdout([] { CheckKeys(); }), "ERROR: pawnHashTable[ White ][ a1 ] not unique\n");
    pawnHashTable[kWhite][MakeSquare(1, 1)] = saved;
}

TEST(KeysTest, GetHashTableByKindAndItsErrorForACodeWithoutKind) {
    struct Case {
        Piece          piece;
        const HashKey* table;
    };
    const Case cases[] = {
        { Piece(kPawn | kWhite), pawnHashTable[kWhite] },
        { Piece(kKnight), knightHashTable[kBlack] },
        { Piece(kBishop | kWhite), bishopHashTable[kWhite] },
        { Piece(kRook), rookHashTable[kBlack] },
        { Piece(kQueen | kWhite), queenHashTable[kWhite] },
        { Piece(kKing), kingHashTable[kBlack] },
    };
    for (const Case& c : cases) EXPECT_EQ(GetHashTable(c.piece & kColourBit, c.piece), c.table);
    // Starts non-null so that the nullptr expected below must have come from the call.
    const HashKey* table = pawnHashTable[0];
    EXPECT_EQ(CaptureStdout([&] { table = GetHashTable(kWhite, Piece(kOffBoard | 1)); }),
        "ERROR: wrong piece 129 in GetHashTable\n");
    EXPECT_EQ(table, nullptr);
}

// The tables by colour and code that move making reads must choose as GetHashTable does,
// also for codes with several kind bits or with the off-board bit, and hold zero keys
// where it has no table.
TEST(KeysTest, TablesByColourAndCodeChooseAsGetHashTable) {
    for (uint8_t colour : { kBlack, kWhite })
        for (int code = 0; code < 2 * kPieceCodeCount; ++code) {
            const Piece    piece    = Piece(code);
            const HashKey* expected = nullptr;
            CaptureStdout([&] { expected = GetHashTable(colour, piece); });
            // The mask drops the bits above the table's range, so the upper half of the codes has
            // to find the same tables as the lower half.
            const HashKey* table = hashTableByColourAndCode[colour][piece & (kPieceCodeCount - 1)];
            if (expected != nullptr) {
                EXPECT_EQ(table, expected) << "colour " << int(colour) << " code " << code;
                continue;
            }
            // A zero key leaves a position key unchanged under XOR, so a lookup with such a code
            // needs no null test.
            for (int sq = 0; sq < kSquareSlots; ++sq)
                ASSERT_EQ(table[sq], HashKey {}) << "code " << code << " square " << sq;
        }
}

} // namespace
} // namespace quorvel::test
