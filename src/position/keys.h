// Zobrist keys: one random key per piece kind, colour and square, per castling
// right, per en-passant file and one for the side to move, drawn from the 48-bit
// linear congruential generator of the drand48 family and seeded from the clock.
#pragma once

#include <array>
#include <cstdint>

#include "position/board.h"

namespace quorvel {

struct HashKey {
    uint32_t lo;
    uint32_t hi;

    HashKey& operator^=(const HashKey& other) {
        lo ^= other.lo;
        hi ^= other.hi;
        return *this;
    }
    friend HashKey operator^(HashKey a, const HashKey& b) { return a ^= b; }
    friend bool    operator==(const HashKey& a, const HashKey& b) = default;
};

inline constexpr int kFileSlots = 9; // en-passant keys are indexed by file 1..8

extern HashKey pawnHashTable[kColourCount][kSquareSlots];
extern HashKey knightHashTable[kColourCount][kSquareSlots];
extern HashKey bishopHashTable[kColourCount][kSquareSlots];
extern HashKey rookHashTable[kColourCount][kSquareSlots];
extern HashKey queenHashTable[kColourCount][kSquareSlots];
extern HashKey kingHashTable[kColourCount][kSquareSlots];
extern HashKey enPassantHashTable[kFileSlots];     // by file, 1 = a-file
extern HashKey castlingHashTable[kColourCount][2]; // [colour][0 short, 1 long]
extern HashKey movedHash;                          // XOR-ed in by every move

// The key table of each piece code, as GetHashTable chooses it, and a table of zero
// keys for codes without a kind bit: for lookups in hot loops, without a branch.
extern const std::array<const HashKey*, kPieceCodeCount> hashTableByCode;

// The key table of a colour for each piece code, as GetHashTable chooses it, and a
// table of zero keys for codes without a kind bit (for which GetHashTable reports an
// error and has no table).
extern const std::array<std::array<const HashKey*, kPieceCodeCount>, kColourCount>
    hashTableByColourAndCode;

// Seeds the generator as srand48 does with the given seconds value.
void SeedRandom(int64_t seconds);

// The next value in [0, 1) of the generator.
double RandomDraw();

// Seeds the generator from the platform's seconds clock and fills every key table.
void GenerateKeys();

// Prints a message for every key that is not unique among all keys.
void CheckKeys();

// The key table of a colour for the kind of the piece code; prints an error and gives
// nullptr for a code without a kind bit.
const HashKey* GetHashTable(uint8_t colour, Piece piece);

} // namespace quorvel
