// The header's inline helpers turn a u64 (two words, low first) into the C
// type of the same value and back.
#include "zel_time.h"

#include <gtest/gtest.h>

namespace {

TEST(U64Helpers, AreEachOthersInverseWordForWord) {
    for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{0xFFFFFFFF}, uint64_t{0x100000000},
                       uint64_t{0x0123456789ABCDEF}, ~uint64_t{0}}) {
        const u64 words = zel_uint64_to_u64(v);
        EXPECT_EQ(words.low, static_cast<uint32_t>(v));
        EXPECT_EQ(words.high, static_cast<uint32_t>(v >> 32));
        EXPECT_EQ(zel_u64_to_uint64(words), v);
    }
}

} // namespace
