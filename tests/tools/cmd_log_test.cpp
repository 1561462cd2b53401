// zeltime log: a marker line at each boot, the last N lines, lines since a
// moment (RFC 3339, "YYYY-MM-DD HH:MM:SS" or a date alone in UTC, or a time
// back from now).
#include "platform/registry_test_support.h"
#include "support/cli_handset.h"

#include "emu/plumbing/utc_text.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using zel::test::run_result;
using zel::test::run_zeltime;

// A log of the handset's form, written by the test: its lines are known.
class CmdLog : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = zel::test::temp_dir("zel-log");
        zel::test::write_file(dir + "/log", kLog);
    }
    void TearDown() override { zel::test::remove_tree(dir); }
    std::string dir;

    static constexpr const char* kLog = "2026-12-23T10:59:59.999Z boot: -- board pid 10 --\n"
                                        "2026-12-23T11:00:00.000Z board: booted\n"
                                        "2026-12-23T11:00:00.500Z modem: up\n"
                                        "a line without a stamp, of the line before\n"
                                        "2026-12-24T00:00:00.000Z boot: -- board pid 20 --\n";
};

std::string lines_of(const char* text, std::initializer_list<int> picked) {
    std::vector<std::string> all;
    std::string line;
    for (const char* c = text; *c; ++c) {
        line += *c;
        if (*c == '\n') {
            all.push_back(line);
            line.clear();
        }
    }
    std::string out;
    for (int i : picked)
        out += all[static_cast<size_t>(i)];
    return out;
}

TEST_F(CmdLog, PicksTheLastLinesAndThoseSinceAMoment) {
    const struct {
        std::vector<std::string> options;
        std::initializer_list<int> lines;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4}},
        {{"-n", "2"}, {3, 4}},
        {{"--lines", "9"}, {0, 1, 2, 3, 4}},
        {{"-n", "0"}, {}},
        {{"--since", "2026-12-23T11:00:00Z"}, {1, 2, 3, 4}},
        {{"--since", "2026-12-23 11:00:00"}, {1, 2, 3, 4}},
        {{"--since", "2026-12-23T12:00:00+01:00"}, {1, 2, 3, 4}},
        {{"--since", "2026-12-23T06:00:00.001-05:00"}, {2, 3, 4}},
        {{"--since", "2026-12-23t11:00:00.4999z"}, {2, 3, 4}},
        {{"--since", "2026-12-23T11:00:00.501Z"}, {4}},
        {{"--since", "2026-12-25 00:00:00"}, {}},
        {{"--since", "2026-12-23 11:00:00", "-n", "3"}, {2, 3, 4}},
        // A date alone is its midnight in UTC.
        {{"--since", "2026-12-23"}, {0, 1, 2, 3, 4}},
        {{"--since", "2026-12-24"}, {4}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"log"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const run_result r = run_zeltime(dir, args);
        const std::string what = c.options.empty() ? "log" : c.options[0] + " " + c.options[1];
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.out, lines_of(kLog, c.lines)) << what;
    }
}

TEST_F(CmdLog, ABadCountOrMomentIsAUsageError) {
    for (std::vector<std::string> options : {std::vector<std::string>{"-n", "x"},
                                             {"-n", "-1"},
                                             {"--since", "the day before"},
                                             {"--since", "2026-02-30"},
                                             {"--since", "5 weeks ago"},
                                             {"--since", "-5 min ago"},
                                             {"--since", "2026-02-30 00:00:00"},
                                             {"--since", "2026-12-23T11:00:00+24:00"},
                                             {"--since", "2026-12-23T11:00"}}) {
        options.insert(options.begin(), "log");
        const run_result r = run_zeltime(dir, options);
        EXPECT_EQ(r.status, 2) << options[2];
        EXPECT_EQ(zel::test::line_count(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "") << options[2];
    }
}

// Moments counted back from now, as a person says them: each picks the
// lines from then on.
TEST(CmdLogNow, PicksLinesSinceATimeAgo) {
    using namespace std::chrono;
    const int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t s = 1000, min = 60 * s, h = 60 * min, day = 24 * h, midnight = now / day * day;
    const int64_t at[] = {now - 3 * day, now - 36 * h, now - 2 * h, now - 30 * min, now - 20 * s};
    std::string log;
    for (int64_t t : at)
        log += zel::utc_text(t) + " board: line\n";
    const std::string dir = zel::test::temp_dir("zel-log-now");
    zel::test::write_file(dir + "/log", log);
    const struct {
        const char* since;
        int64_t from; // the moment it names
    } cases[] = {
        {"now", now},
        {"1 min ago", now - min},
        {"45 s ago", now - 45 * s},
        {"120 seconds ago", now - 2 * min},
        {"1 hour ago", now - h},
        {"3h ago", now - 3 * h},
        {"90 min ago", now - 90 * min},
        {"2 d ago", now - 2 * day},
        {"4 days ago", now - 4 * day},
        {"today", midnight},
        {"yesterday", midnight - day},
    };
    for (const auto& c : cases) {
        int lines = 0;
        for (int64_t t : at)
            lines += t >= c.from;
        const run_result r = run_zeltime(dir, {"log", "--since", c.since});
        EXPECT_EQ(r.status, 0) << c.since << ": " << r.err;
        EXPECT_EQ(zel::test::line_count(r.out), lines) << c.since << ":\n" << r.out;
    }
    zel::test::remove_tree(dir);
}

class CmdLogBoots : public zel::test::cli_handset {};

TEST_F(CmdLogBoots, EachBootBeginsWithAMarkerLine) {
    boot();
    ok({"halt"});
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock", "--board-only"}).status, 0);
    const std::string log = ok({"log"});
    size_t markers = 0;
    for (size_t at = log.find(" boot: -- board pid "); at != std::string::npos;
         at = log.find(" boot: -- board pid ", at + 1))
        ++markers;
    EXPECT_EQ(markers, 2u) << log;
    EXPECT_EQ(log.find(" boot: -- board pid "), 24u) << "the log begins with a marker:\n" << log;
    EXPECT_EQ(zel::test::line_count(ok({"log", "-n", "1"})), 1);
}

} // namespace
