// The large-table block of the platform unit: zeroed, of the size asked for, aligned
// to a huge page, and zeroed again when a block is taken after one was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/memory_marks.h"
#include "base/platform.h"

namespace quorvel::test {
namespace {

#ifdef QUORVEL_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr size_t kHugePage = size_t(2) << 20;

// Sizes below, at and past a huge page, and the engine's smallest and default tables.
TEST(LargeBlock, ZeroedAlignedAndOfTheSizeAskedFor) {
    const size_t sizes[] = { 1, kHugePage - 20, kHugePage, kHugePage + 20, (size_t(1) << 8) * 20,
        (size_t(1) << 19) * 20 };
    for (const size_t bytes : sizes) {
        for (int round = 0; round < 2; ++round) {
            auto* const block = static_cast<unsigned char*>(AllocateLargeBlock(bytes));
            ASSERT_NE(block, nullptr) << bytes;
            if (!kAddressSanitizer) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << bytes;
            }
            size_t nonZero = 0;
            for (size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
            EXPECT_EQ(nonZero, 0u) << bytes << " bytes, round " << round;
            // Written through to its last byte, so that the next round's block, which may
            // reuse the memory, shows whether it comes zeroed again.
            std::memset(block, 0xA5, bytes);
            ReleaseLargeBlock(block, bytes);
        }
    }
}

} // namespace
} // namespace quorvel::test
