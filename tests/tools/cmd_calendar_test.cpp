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
        {{"jul", "0"}, "1980-01-06T00:00:00Z\n"},
        {{"jul", "0xFFFFFFFF"}, "1980-01-05T23:59:59Z\n"},
        {{"jul", "3791577600"}, "2100-02-29T00:00:00Z\n"},
        {{"jul", "--json", "635860800"},
         "{\"year\":2000,\"month\":2,\"day\":29,\"hour\":12,\"minute\":0,\"second\":0,"
         "\"day_of_week\":1}\n"},
        {{"secs", "2000-02-29 12:00:00"}, "635860800\n"},
        {{"secs", "1980-01-01T00:00:00"}, "4294535296\n"},
        {{"secs", "1980-01-32 00:00:00"}, "2246400\n"},
        {{"secs", "1980-01-06 24:00:00"}, "86400\n"},
        // RFC 3339, as every command prints a moment: any offset, the
        // fraction of a second cut.
        {{"secs", "2000-02-29T12:00:00Z"}, "635860800\n"},
        {{"secs", "2000-02-29T13:30:00+01:30"}, "635860800\n"},
        {{"secs", "2000-02-29T07:00:00.999-05:00"}, "635860800\n"},
        {{"secs", "2000-03-01T00:59:59+01:00"}, "635903999\n"},
    };
    for (const auto& c : cases) {
        run_result r = zeltime(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, "");
    }
}

// What jul prints, secs reads back.
TEST(ZeltimeCalendar, SecsReadsWhatJulPrints) {
    for (const char* secs : {"0", "635860800", "1234567890", "4294535295"}) {
        const run_result date = zeltime({"jul", secs});
        ASSERT_EQ(date.status, 0) << date.err;
        const run_result back = zeltime({"secs", date.out.substr(0, date.out.size() - 1)});
        EXPECT_EQ(back.out, std::string(secs) + "\n") << date.out << back.err;
    }
}

TEST(ZeltimeCalendar, BadInputIsOneLineAndFails) {
    const std::vector<std::string> cases[] = {
        {"jul", "4294967296"},                 // beyond 32 bits
        {"jul", "-1"},                         // no sign
        {"jul", "12s"},                        // trailing text
        {"secs", "2000-02-29"},                // no time
        {"secs", "2000-02-29 12:00:00x"},      // trailing text
        {"secs", "2000/02/29 12:00:00"},       // wrong separator
        {"secs", "2000-02-65536 00:00:00"},    // a field beyond 16 bits
        {"secs", "2000-02-30T00:00:00Z"},      // no such day
        {"secs", "2000-02-29T00:00:00+24:00"}, // no such offset
    };
    for (const auto& args : cases) {
        run_result r = zeltime(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_EQ(line_count(r.err), 1) << r.err;
    }
}

} // namespace
