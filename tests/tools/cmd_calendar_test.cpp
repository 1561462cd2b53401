// zeltime jul and secs as a user runs them: the built binary, no handset.
#include "support/run_zeltime.h"

#include <gtest/gtest.h>

namespace {

using zel::test::line_count;
using zel::test::run_result;

// The calendar commands need no handset: point them at a directory where
// none runs.
run_result zeltime(std::vector<std::string> args) {
    return zel::test::run_zeltime(testing::TempDir() + "zel-calendar-no-handset", std::move(args));
}

TEST(ZeltimeCalendar, PrintsDatesAndCounts) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"jul", "0"}, "Sunday 1980-01-06 00:00:00 UTC\n"},
        {{"jul", "0xFFFFFFFF"}, "Saturday 1980-01-05 23:59:59 UTC\n"},
        {{"jul", "3791577600"}, "Monday 2100-02-29 00:00:00 UTC\n"},
        {{"jul", "--json", "635860800"},
         "{\"year\":2000,\"month\":2,\"day\":29,\"hour\":12,\"minute\":0,\"second\":0,"
         "\"day_of_week\":1}\n"},
        {{"secs", "2000-02-29 12:00:00"}, "635860800\n"},
        {{"secs", "1980-01-01T00:00:00"}, "4294535296\n"},
        {{"secs", "1980-01-32 00:00:00"}, "2246400\n"},
        {{"secs", "1980-01-06 24:00:00"}, "86400\n"},
    };
    for (const auto& c : cases) {
        run_result r = zeltime(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, "");
    }
}

TEST(ZeltimeCalendar, BadInputIsOneLineAndFails) {
    const std::vector<std::string> cases[] = {
        {"jul", "4294967296"},              // beyond 32 bits
        {"jul", "-1"},                      // no sign
        {"jul", "12s"},                     // trailing text
        {"secs", "2000-02-29"},             // no time
        {"secs", "2000-02-29 12:00:00x"},   // trailing text
        {"secs", "2000/02/29 12:00:00"},    // wrong separator
        {"secs", "2000-02-65536 00:00:00"}, // a field beyond 16 bits
    };
    for (const auto& args : cases) {
        run_result r = zeltime(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_EQ(line_count(r.err), 1) << r.err;
    }
}

} // namespace
