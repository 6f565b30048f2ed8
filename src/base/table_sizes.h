// The transposition-table sizes the engine offers, each with the megabytes it is
// named by (the configuration key use_hashsize and the -hash-N options name them; a
// named size is a table of 2^bits entries, not always the one nearest in megabytes),
// and the one rule that turns a number of megabytes into a size that fits in it (the
// xboard memory command, the UCI Hash option).
#pragma once

#include <cstdint>

namespace quorvel {

struct TableSize {
    int megabytes; // the name of the size
    int bits;      // the table holds 2^bits entries
};
inline constexpr TableSize kTableSizes[]
    = { { 3, 16 }, { 6, 17 }, { 12, 18 }, { 22, 20 }, { 32, 19 }, { 82, 22 }, { 164, 23 } };

inline constexpr int     kTableEntryBytes  = 20; // one entry of the table
inline constexpr int64_t kBytesPerMegabyte = int64_t(1) << 20;

// The bits of the size named by the megabytes; 0 when no size has that name.
int TableBitsNamed(int megabytes);

// The largest offered table that fits in the megabytes beside otherBytes of other
// memory; the smallest offered table when none does.
int TableBitsFitting(int64_t megabytes, int64_t otherBytes);

} // namespace quorvel
