// The u64 family against the edge values where a carry, a borrow or a word
// boundary goes wrong, then against the compiler's own 64-bit arithmetic.
#include "timeval/timeval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds the operands from plain 64-bit literals, so that each case can be written as one number
// and compared through value().
u64 make(uint64_t v) {
    return u64{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}
uint64_t value(const u64& v) {
    return (uint64_t{v.high} << 32) | v.low;
}

// Word patterns that sit on carries and borrows, combined into 64-bit values.
std::vector<uint64_t> patterns() {
    // Nine words in either half give 81 values, so the nested loops over two operands in the alias
    // test cover 6,561 pairs.
    const uint32_t words[] = {0,          1,          2,          0x7FFFFFFF, 0x80000000,
                              0xFFFFFFFE, 0xFFFFFFFF, 0x12345678, 0xC000};
    std::vector<uint64_t> out;
    for (uint32_t high : words)
        for (uint32_t low : words)
            out.push_back((uint64_t{high} << 32) | low);
    return out;
}

TEST(U64Words, SetTakesHighWordFirstAndLowReadsLowWord) {
    u64 v;
    // The two halves differ, so swapped arguments or a read of the wrong word cannot pass
    // unnoticed.
    u64_set(&v, 0x11111111, 0x22222222);
    EXPECT_EQ(v.high, 0x11111111u);
    EXPECT_EQ(v.low, 0x22222222u);
    EXPECT_EQ(u64_low(&v), 0x22222222u);
}

// Shared by the tests that take a 64-bit value and a 32-bit operand; n is the addend, the
// subtrahend or the multiplier.
struct word_case {
    uint64_t v;
    uint32_t n;
    uint64_t want;
    const char* reading;
};

TEST(U64Add32, CarriesIntoHighWord) {
    // Third case: the low word goes from 0 to 0xFFFFFFFF without passing it, so the high word must
    // stay 1. One more would carry.
    const word_case cases[] = {
        {0x00000000FFFFFFFF, 1, 0x0000000100000000, "carry out of the low word"},
        {0xFFFFFFFFFFFFFFFF, 1, 0, "wraps modulo 2^64"},
        {0x0000000100000000, 0xFFFFFFFF, 0x00000001FFFFFFFF, "no carry at the edge"},
        {0x00000000FFFFFFFF, 0xFFFFFFFF, 0x00000001FFFFFFFE, "largest carry"},
    };
    for (const auto& c : cases) {
        u64 v = make(c.v);
        u64_add32(&v, c.n);
        EXPECT_EQ(value(v), c.want) << c.reading;
    }
}

TEST(U64Sub32, BorrowsFromHighWord) {
    // A borrow is due only when the low word is smaller than n. With both equal to 5 the low word
    // becomes 0 and the high word stays 1.
    const word_case cases[] = {
        {0x0000000100000000, 1, 0x00000000FFFFFFFF, "borrow from the high word"},
        {0, 1, 0xFFFFFFFFFFFFFFFF, "wraps below 0"},
        {0x0000000100000005, 5, 0x0000000100000000, "equal low word takes no borrow"},
        {0x0000000200000000, 0xFFFFFFFF, 0x0000000100000001, "largest borrow"},
    };
    for (const auto& c : cases) {
        u64 v = make(c.v);
        u64_sub32(&v, c.n);
        EXPECT_EQ(value(v), c.want) << c.reading;
    }
}

struct pair_case {
    uint64_t a, b, want;
    const char* reading;
};

TEST(U64Add, CarriesBetweenWords) {
    // With all bits set in both operands, the low words give 0xFFFFFFFE and a carry, and the high
    // words plus that carry give 0xFFFFFFFF with the last carry dropped.
    const pair_case cases[] = {
        {0x00000000FFFFFFFF, 1, 0x0000000100000000, "carry out of the low word"},
        {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE, "both words carry"},
        {0x0000000180000000, 0x80000000, 0x0000000200000000, "halves make a carry"},
        {0x00000001FFFFFFFF, 0x0000000100000000, 0x00000002FFFFFFFF, "zero low word"},
    };
    for (const auto& c : cases) {
        u64 a = make(c.a), b = make(c.b), d;
        u64_add(&d, &a, &b);
        EXPECT_EQ(value(d), c.want) << c.reading;
    }
}

TEST(U64Sub, BorrowsBetweenWords) {
    // Third case: the low words, 0 less 1, give 0xFFFFFFFF and a borrow, and the high word is 2 -
    // 1 - 1 = 0. Forgetting the borrow would leave 1 there.
    const pair_case cases[] = {
        {0x0000000100000000, 1, 0x00000000FFFFFFFF, "borrow from the high word"},
        {0, 1, 0xFFFFFFFFFFFFFFFF, "wraps below 0"},
        {0x0000000200000000, 0x0000000100000001, 0x00000000FFFFFFFF, "borrow and high"},
        {0x1234567890ABCDEF, 0x1234567890ABCDEF, 0, "a value less itself"},
    };
    for (const auto& c : cases) {
        u64 a = make(c.a), b = make(c.b), d;
        u64_sub(&d, &a, &b);
        EXPECT_EQ(value(d), c.want) << c.reading;
    }
}

TEST(U64Mul32, KeepsLow64Bits) {
    // The result is the product modulo 2^64. In the second case the value is -1 in that
    // arithmetic, so the product is -0xFFFFFFFF, which is 0xFFFFFFFF00000001.
    const word_case cases[] = {
        {0x8000000000000000, 2, 0, "2^63 * 2 overflows to 0"},
        {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF00000001, "largest operands"},
        {0x00000000FFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE00000001, "low word product only"},
        {0x0000000100000000, 0x3200000, 0x0320000000000000, "high word product only"},
        {0x123456789, 0, 0, "times 0"},
    };
    for (const auto& c : cases) {
        u64 v = make(c.v), d;
        u64_mul32(&d, &v, c.n);
        EXPECT_EQ(value(d), c.want) << c.reading;
    }
}

TEST(U64Div16, QuotientAndRemainder) {
    // Dividing 2^32 by 3 shows the carry between words: the high word 1 gives quotient 0 and
    // remainder 1, and that remainder stands above the low word, so 2^32 / 3 is 0x55555555 with 1
    // left.
    struct {
        uint64_t v;
        uint32_t divisor;
        uint64_t quotient;
        uint16_t remainder;
        const char* reading;
    } const cases[] = {
        {0xFEDCBA9876543210, 1, 0xFEDCBA9876543210, 0, "by 1: the value itself"},
        {24, 25, 0, 24, "below the divisor: 0 and the value"},
        {0xFFFFFFFFFFFFFFFF, 65535, 0x0001000100010001, 0, "by 65,535 exactly"},
        {0xFFFFFFFFFFFFFFFE, 65535, 0x0001000100010000, 65534, "largest remainder"},
        {0x0000000100000000, 3, 0x55555555, 1, "remainder of the high word carried down"},
        {0x0000000000C0002F, 49152, 0x100, 47, "periods and fine units"},
    };
    for (const auto& c : cases) {
        u64 v = make(c.v), d;
        // The remainder is below the divisor, and no divisor here exceeds 65,535, so it fits the
        // 16-bit result.
        uint16_t r = u64_div16(&d, &v, c.divisor);
        EXPECT_EQ(value(d), c.quotient) << c.reading;
        EXPECT_EQ(r, c.remainder) << c.reading;
    }
}

TEST(U64Shift, WordBoundariesAndFarCounts) {
    // A positive count shifts left and a negative one right. Counts of 64 or more either way must
    // give 0, and INT32_MIN needs care because its negation does not fit in 32 bits.
    struct {
        uint64_t v;
        int32_t n;
        uint64_t want;
        const char* reading;
    } const cases[] = {
        {0x8000000000000000, -1, 0x4000000000000000, "right shift copies no sign"},
        {0x0000000012345678, 32, 0x1234567800000000, "by 32: low word to high"},
        {0x1234567800000000, -32, 0x0000000012345678, "by -32: high word to low"},
        {0x0000000080000001, 1, 0x0000000100000002, "bit 31 crosses into the high word"},
        {0x0000000100000000, -1, 0x0000000080000000, "bit 32 crosses into the low word"},
        {0x0000000000000001, 63, 0x8000000000000000, "by 63"},
        {0x8000000000000000, -63, 1, "by -63"},
        {0xFFFFFFFFFFFFFFFF, 64, 0, "by 64 clears"},
        {0xFFFFFFFFFFFFFFFF, -64, 0, "by -64 clears"},
        {0xFFFFFFFFFFFFFFFF, INT32_MAX, 0, "by the largest count clears"},
        {0xFFFFFFFFFFFFFFFF, INT32_MIN, 0, "by the smallest count clears"},
        {0xFFFFFFFFFFFFFFFF, 0, 0xFFFFFFFFFFFFFFFF, "by 0 leaves it"},
    };
    for (const auto& c : cases) {
        u64 v = make(c.v);
        u64_shift(&v, c.n);
        EXPECT_EQ(value(v), c.want) << c.reading;
    }
}

// Every operation over the word patterns, with the destination apart from
// and then the same storage as each source: a result that depends on
// whether dst aliases a source means a word was written before it was read.
TEST(U64Alias, DestinationMaySourceEveryOperation) {
    // 0 is left out because the same list supplies the divisors.
    const uint32_t scalars[] = {1, 3, 25, 0xFFFF, 49152, 0x80000000, 0xFFFFFFFF};
    for (uint64_t a : patterns()) {
        for (uint64_t b : patterns()) {
            u64 x = make(a), y = make(b), d;
            u64_add(&d, &x, &y);
            EXPECT_EQ(value(d), a + b);
            // From here the destination is a source. If the low word of the sum were stored before
            // the carry was worked out from the old one, the result would differ from the
            // separate-destination call above.
            u64_add(&x, &x, &y);
            EXPECT_EQ(value(x), a + b);
            // The previous call replaced x with the sum, so it is loaded again; y still holds b
            // until the next call overwrites it.
            x = make(a);
            u64_add(&y, &x, &y);
            EXPECT_EQ(value(y), a + b);

            // Both operands are reloaded, since each has served as a destination by now.
            x = make(a), y = make(b);
            u64_sub(&d, &x, &y);
            EXPECT_EQ(value(d), a - b);
            u64_sub(&x, &x, &y);
            EXPECT_EQ(value(x), a - b);
            x = make(a);
            u64_sub(&y, &x, &y);
            EXPECT_EQ(value(y), a - b);
        }
        // One variable is now both sources and the destination, the tightest overlap the
        // two-operand calls allow.
        u64 x = make(a), d;
        u64_add(&x, &x, &x);
        EXPECT_EQ(value(x), a + a);
        x = make(a);
        u64_sub(&x, &x, &x);
        EXPECT_EQ(value(x), 0u);

        for (uint32_t n : scalars) {
            // Each pass starts from a again, because the in-place calls of the previous scalar
            // left their result in x.
            x = make(a);
            u64_mul32(&d, &x, n);
            EXPECT_EQ(value(d), a * n);
            u64_mul32(&x, &x, n);
            EXPECT_EQ(value(x), a * n);

            // Only divisors that fit 16 bits go to the division: 0x80000000 and 0xFFFFFFFF are
            // used for multiplication alone.
            if (n <= 0xFFFF) {
                x = make(a);
                uint16_t r = u64_div16(&d, &x, n);
                EXPECT_EQ(value(d), a / n);
                EXPECT_EQ(r, a % n);
                // The quotient replaces the dividend here, and the remainder must still come from
                // the original value.
                r = u64_div16(&x, &x, n);
                EXPECT_EQ(value(x), a / n);
                EXPECT_EQ(r, a % n);
            }
        }
        // Copying a value onto itself must leave it unchanged.
        x = make(a);
        u64_copy(&x, &x);
        EXPECT_EQ(value(x), a);
    }
}

TEST(U64Shift, AgreesWithNativeShiftsForEveryCount) {
    for (uint64_t a : patterns()) {
        // The range runs past 64 on both sides, so it covers the last counts that keep a bit and
        // the first that clear everything.
        for (int32_t n = -70; n <= 70; ++n) {
            u64 v = make(a);
            u64_shift(&v, n);
            // The far counts are tested first, because a native shift of a 64-bit value by 64 or
            // more is undefined. For the rest, -n is between 1 and 63 when n is negative, and the
            // unsigned right shift fills with zeros.
            uint64_t want = n >= 64 || n <= -64 ? 0 : n >= 0 ? a << n : a >> -n;
            EXPECT_EQ(value(v), want) << std::hex << a << " by " << std::dec << n;
        }
    }
}

// An odd destination is written with the memory copy: the same 8 bytes as
// an aligned copy, and not a byte beside them.
TEST(U64Copy, UnalignedDestinationGetsTheSameBytes) {
    // The eight bytes are all different, so bytes stored in the wrong order or place show up in
    // the comparison.
    const u64 src = make(0x0123456789ABCDEF);
    for (size_t offset = 0; offset <= 8; ++offset) {
        // The buffer is aligned to 8, so the offset alone decides the alignment of the
        // destination. 24 bytes leave 8 untouched bytes behind the copy even at offset 8.
        alignas(8) unsigned char buf[24];
        // 0xA5 is not one of the source bytes, so a stray write of any of them changes the filler.
        std::memset(buf, 0xA5, sizeof buf);
        u64_copy(buf + offset, &src);
        EXPECT_EQ(std::memcmp(buf + offset, &src, 8), 0) << "offset " << offset;
        for (size_t i = 0; i < sizeof buf; ++i) {
            // Looks at the bytes on both sides of the copy; the memcmp above covers those within
            // it.
            if (i < offset || i >= offset + 8) {
                EXPECT_EQ(buf[i], 0xA5) << "offset " << offset << " byte " << i;
            }
        }
    }
}

} // namespace
