/*
 * Turns megabytes into table bits, by exact name or by what fits.
 */
#include "base/table_sizes.h"

namespace quorvel {

int TableBitsNamed(int megabytes) {
    for (const TableSize& size : kTableSizes)
        if (size.megabytes == megabytes) return size.bits;
    return 0;
}

int TableBitsFitting(int64_t megabytes, int64_t otherBytes) {
    // The list isn't in order of bits (22 names 20 bits, 32 names 19), so the smallest is searched
    // for.
    int smallest = kTableSizes[0].bits;
    for (const TableSize& size : kTableSizes)
        if (size.bits < smallest) smallest = size.bits;
    int bits = smallest;
    for (const TableSize& size : kTableSizes)
        if ((int64_t(kTableEntryBytes) << size.bits) + otherBytes <= megabytes * kBytesPerMegabyte
            && size.bits > bits)
            bits = size.bits;
    return bits;
}

} // namespace quorvel
