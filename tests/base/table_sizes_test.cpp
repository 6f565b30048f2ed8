// The table sizes: the sizes named by their megabytes, and the largest size that
// fits in a number of megabytes beside other memory.
#include <gtest/gtest.h>

#include "base/table_sizes.h"

namespace quorvel::test {
namespace {

TEST(TableSizes, NamedSizes) {
    const int pairs[][2] = { { 3, 16 }, { 6, 17 }, { 12, 18 }, { 22, 20 }, { 32, 19 }, { 82, 22 },
        { 164, 23 }, { 33, 0 }, { 0, 0 }, { -3, 0 }, { 84, 0 } };
    for (const auto& pair : pairs) EXPECT_EQ(TableBitsNamed(pair[0]), pair[1]) << pair[0];
}

// The largest table that fits: 2^bits entries of 20 bytes, beside nothing (the UCI
// Hash option) or beside the engine's other 4 MB (the xboard memory command).
TEST(TableSizes, LargestTableThatFits) {
    constexpr int64_t kOther     = 4 * kBytesPerMegabyte;
    const int64_t     cases[][3] = { { 2, 0, 16 }, { 3, 0, 17 }, { 5, 0, 18 }, { 9, 0, 18 },
            { 10, 0, 19 }, { 19, 0, 19 }, { 20, 0, 20 }, { 79, 0, 20 }, { 80, 0, 22 }, { 159, 0, 22 },
            { 160, 0, 23 }, { 0, 0, 16 }, { 5, kOther, 16 }, { 14, kOther, 19 }, { 13, kOther, 18 },
            { 84, kOther, 22 }, { 83, kOther, 20 }, { 164, kOther, 23 } };
    for (const auto& c : cases)
        EXPECT_EQ(TableBitsFitting(c[0], c[1]), c[2]) << c[0] << " MB beside " << c[1];
}

} // namespace
} // namespace quorvel::test
