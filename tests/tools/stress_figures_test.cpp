// The stress figures: single calls' times in buckets, their percentiles,
// and the line a reader process hands its figures over in.
#include "tools/zeltime/stress.h"

#include <gtest/gtest.h>

namespace {

TEST(StressFigures, PercentilesComeFromSingleCallsWithinOneSixteenth) {
    zel::stress_figures f;
    // The counts place each quantile: of 1,000 calls, ranks 1 to 990 took 20 ns, 991 to 999 took
    // 1000 ns, and the last is the outlier, so 0.995 falls at rank 995, among the 1000 ns calls.
    for (int i = 0; i < 990; ++i)
        f.add_query(20);
    for (int i = 0; i < 9; ++i)
        f.add_query(1000);
    f.add_query(3'200'000); // one call descheduled for 3.2 ms
    EXPECT_EQ(f.queries, 1000u);
    EXPECT_EQ(f.quantile_ns(0.5), 20u) << "exact below 32 ns";
    EXPECT_GE(f.quantile_ns(0.995), 1000u);
    // Integer division makes the upper bound 1062 ns.
    EXPECT_LE(f.quantile_ns(0.995), 1000u + 1000u / 16);
    EXPECT_EQ(f.quantile_ns(0.9999), 3'200'000u) << "no bucket reads above the slowest call";
    EXPECT_EQ(f.longest_ns, 3'200'000u);
}

TEST(StressFigures, TheLineCarriesEveryFigureAcrossAndAddsUp) {
    zel::stress_figures a;
    a.add_query(25);
    a.add_query(40'000);
    a.violations = 2;
    // The text holds spaces, so the parser must not end it at the first one.
    a.first_violation = "uptime went back from 5 to 4";
    zel::stress_figures b;
    ASSERT_TRUE(zel::stress_figures_parse(zel::stress_figures_line(a), b));
    EXPECT_EQ(b.queries, 2u);
    EXPECT_EQ(b.longest_ns, 40'000u);
    EXPECT_EQ(b.violations, 2u);
    EXPECT_EQ(b.first_violation, a.first_violation);
    EXPECT_EQ(b.query_ns, a.query_ns);

    // Figures with no calls and an empty violation text must still parse.
    zel::stress_figures none;
    zel::stress_figures parsed;
    ASSERT_TRUE(zel::stress_figures_parse(zel::stress_figures_line(none), parsed));
    EXPECT_EQ(parsed.queries, 0u);

    zel::stress_figures all;
    // Both hold the same two calls, so the sum has 25 and 40,000 ns twice each, and 0.9 of four
    // calls falls on the slowest.
    zel::stress_add(all, a);
    zel::stress_add(all, b);
    EXPECT_EQ(all.queries, 4u);
    EXPECT_EQ(all.quantile_ns(0.9), 40'000u);
    EXPECT_FALSE(zel::stress_figures_parse("12 x", parsed));
}

} // namespace
