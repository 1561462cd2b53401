// zeltime log: a marker line at each boot, the last N lines, lines since a
// moment (RFC 3339, "YYYY-MM-DD HH:MM:SS" or a date alone in UTC, or a time
// back from now) and up to another, of one boot, of some writers; the
// handset's stamps first, JSON, and runs of identical advances folded.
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
    // The log is written straight into an empty directory and no handset is booted, so these tests
    // rest on zeltime log reading the file alone.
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

// Splits the text into lines that keep their newline and joins the picked ones in the order given,
// so the result compares directly with the command's output. Text after the last newline is not a
// line here. An index must be within the text, as none is checked.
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
        // Reads two entries, so a row's options are either none or at least an option and its
        // value.
        const std::string what = c.options.empty() ? "log" : c.options[0] + " " + c.options[1];
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.out, lines_of(kLog, c.lines)) << what;
    }
}

TEST_F(CmdLog, ABadCountOrMomentIsAUsageError) {
    // Taken by value because the elements of an initializer list are const and the command name is
    // put in front of each. The moments fail for different reasons: 30 February does not exist,
    // weeks is no unit the command knows, the count is negative, an offset reaches 24 hours, or
    // the seconds are left out.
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
        // With the command name inserted at the front, index 2 is the bad value itself. Exit
        // status 2 marks a usage error, told in one line, with nothing on standard output.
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
    // Integer division drops the part of the day already gone, and the epoch began at a UTC
    // midnight, so the product is the last midnight in UTC whatever the host's time zone.
    const int64_t s = 1000, min = 60 * s, h = 60 * min, day = 24 * h, midnight = now / day * day;
    // Oldest first, as a log has them. The command reads the clock a little after this test did,
    // so the counted-back moments it works out lie slightly later. The lines keep clear of them:
    // the closest above one is 20 s old against a limit of 45 s, which leaves 25 s for the command
    // to start.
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
        // A comparison adds 1 for each line at or after the moment, the inclusive bound again.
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
    // The second boot uses the same directory after the halt, so two markers show that a boot adds
    // to the log and does not start it anew.
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock", "--board-only"}).status, 0);
    const std::string log = ok({"log"});
    size_t markers = 0;
    for (size_t at = log.find(" boot: -- board pid "); at != std::string::npos;
         at = log.find(" boot: -- board pid ", at + 1))
        ++markers;
    EXPECT_EQ(markers, 2u) << log;
    // A stamp such as 2026-12-23T10:59:59.999Z is 24 characters long, so a marker text found at 24
    // has only its stamp before it.
    EXPECT_EQ(log.find(" boot: -- board pid "), 24u) << "the log begins with a marker:\n" << log;
    EXPECT_EQ(zel::test::line_count(ok({"log", "-n", "1"})), 1);
}

// A log of two boots whose lines carry the handset's moment (the second
// boot's run fast-forwards its manual clock four times by a minute), and
// lines of an older log that carry none.
class CmdLogHandsetTime : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = zel::test::temp_dir("zel-log");
        zel::test::write_file(dir + "/log", kLog);
    }
    void TearDown() override { zel::test::remove_tree(dir); }
    std::string dir;

    // The first boot has 2 lines and the second 7. Where a line knows the handset's moment, the
    // count and the moment follow its text after a tab. The numbers agree with each other: 1966080
    // ticks are 60 s at 32768 a second, the first advance takes the 32-bit count from 0xffffff00
    // past zero to 0x001dff00, and the modem's offset of 5 ms moves the handset from .050 to .055.
    static constexpr const char* kLog =
        "2026-12-23T10:00:00.000Z boot: -- board pid 10 --\n"
        "2026-12-23T10:00:00.100Z board: booted\n"
        "2026-12-24T00:00:00.000Z boot: -- board pid 20 --\n"
        "2026-12-24T00:00:00.100Z board: clock set 4294967040\tcount=0xffffff00 "
        "handset=2026-12-24T00:00:00.050Z\n"
        "2026-12-24T00:00:00.200Z board: clock advance 1966080\tcount=0x001dff00 "
        "handset=2026-12-24T00:01:00.050Z\n"
        "2026-12-24T00:00:00.201Z board: clock advance 1966080\tcount=0x003bff00 "
        "handset=2026-12-24T00:02:00.050Z\n"
        "2026-12-24T00:00:00.202Z board: clock advance 1966080\tcount=0x0059ff00 "
        "handset=2026-12-24T00:03:00.050Z\n"
        "2026-12-24T00:00:00.300Z modem: offset 5 ms: time x\tcount=0x0059ff00 "
        "handset=2026-12-24T00:03:00.055Z\n"
        "2026-12-24T00:00:00.400Z board: clock advance 1966080\tcount=0x0077ff00 "
        "handset=2026-12-24T00:04:00.055Z\n";
};

TEST_F(CmdLogHandsetTime, PicksByBootUntilAndSource) {
    // Boot 0 is the newest, -1 the one before it, and 1 the first in the log. The upper bound is
    // inclusive: until .201 takes the 2 lines of the first boot and 4 of the second. Sources add
    // up, whether joined by a comma or given twice. With -n 1 the sources are picked first: the
    // log's last line is the board's, yet the modem's is shown. JSON gives each log line a line of
    // its own, so the counts are exact.
    const struct {
        std::vector<std::string> options;
        size_t lines;
        const char* first; // the text the first line shown holds
    } cases[] = {
        {{"-b", "--json"}, 7, "boot"},
        {{"--boot", "0", "--json"}, 7, "boot"},
        {{"-b", "-1", "--json"}, 2, "boot"},
        {{"-b", "1", "--json"}, 2, "boot"},
        {{"--until", "2026-12-23 10:00:00", "--json"}, 1, "boot"},
        {{"--until", "2026-12-24T00:00:00.201Z", "--json"}, 6, "boot"},
        {{"--source", "modem", "--json"}, 1, "offset 5 ms"},
        {{"--source", "modem,boot", "--json"}, 3, "boot"},
        {{"--source", "modem", "--source", "boot", "-n", "1", "--json"}, 1, "offset 5 ms"},
        {{"-b", "--source", "board", "--since", "2026-12-24 00:00:00", "--json"}, 5, "clock set"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"log"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const run_result r = run_zeltime(dir, args);
        const std::string what = c.options[0] + " " + c.options[1];
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(static_cast<size_t>(zel::test::line_count(r.out)), c.lines) << what << r.out;
        EXPECT_NE(r.out.substr(0, r.out.find('\n')).find(c.first), std::string::npos)
            << what << ": " << r.out;
    }
}

TEST_F(CmdLogHandsetTime, ABootTheLogDoesNotHoldIsAUsageError) {
    // The log holds two boots, so 3 is past the last, -2 is before the first, and x is no number.
    for (const char* boot : {"3", "-2", "x"}) {
        const run_result r = run_zeltime(dir, {"log", "-b", boot});
        EXPECT_EQ(r.status, 2) << boot;
        EXPECT_EQ(zel::test::line_count(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "") << boot;
    }
}

TEST_F(CmdLogHandsetTime, JsonCarriesTheHandsetsMomentWhereTheLineHasIt) {
    // The last 6 of 9 lines begin with the clock set. Its count, 0xffffff00 in the log, is the
    // number 4294967040 in JSON, and the tab and what follows it are no longer part of the text.
    const std::string out = run_zeltime(dir, {"log", "--json", "-n", "6"}).out;
    EXPECT_EQ(
        out.substr(0, out.find('\n')),
        R"({"host":"2026-12-24T00:00:00.100Z","source":"board","text":"clock set 4294967040",)"
        R"("count":4294967040,"handset":"2026-12-24T00:00:00.050Z"})");
    // Without a handset's moment the record leaves out both keys; they are not printed as null or
    // as zero.
    const std::string old = run_zeltime(dir, {"log", "--json", "-n", "1", "-b", "1"}).out;
    EXPECT_EQ(old, R"({"host":"2026-12-23T10:00:00.100Z","source":"board","text":"booted"})"
                   "\n");
}

TEST_F(CmdLogHandsetTime, HandsetTimeComesFirstAndARunOfAdvancesFolds) {
    const run_result r = run_zeltime(dir, {"log", "--handset-time", "-b"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A line without a handset's moment is indented by 38 blanks, 24 for the stamp, 10 for the
    // count and 2 after each, so that the host's stamps line up. The three equal advances in a row
    // become one line: its columns are those of the first, its tail gives the last, and its count
    // starts from the value before the run. The fourth stands alone because the modem's line
    // breaks the run.
    EXPECT_EQ(r.out,
              "                                      2026-12-24T00:00:00.000Z boot: -- board "
              "pid 20 --\n"
              "2026-12-24T00:00:00.050Z  0xffffff00  2026-12-24T00:00:00.100Z board: clock "
              "set 4294967040\n"
              "2026-12-24T00:01:00.050Z  0x001dff00  2026-12-24T00:00:00.200Z board: clock "
              "advance 1966080 ticks (60000 ms) × 3, count 0xffffff00 → 0x0059ff00, "
              "handset 2026-12-24T00:03:00.050Z at the last, host "
              "2026-12-24T00:00:00.202Z at the last\n"
              "2026-12-24T00:03:00.055Z  0x0059ff00  2026-12-24T00:00:00.300Z modem: offset "
              "5 ms: time x\n"
              "2026-12-24T00:04:00.055Z  0x0077ff00  2026-12-24T00:00:00.400Z board: clock "
              "advance 1966080\n");
    // The log keeps every line, and JSON shows each.
    EXPECT_EQ(zel::test::line_count(run_zeltime(dir, {"log", "--json", "-b"}).out), 7);
}

class CmdLogLive : public zel::test::cli_handset {};

TEST_F(CmdLogLive, EveryLineOfARunningHandsetCarriesItsMoment) {
    boot();
    // 256 ticks below the 32-bit limit, so that the advance of 512 carries the count past zero.
    ok({"clock", "set", "4294967040"});
    ok({"clock", "advance", "512"});
    ok({"modem", "offset", "3600000"});
    const std::string out = ok({"log", "--json", "-b", "--source", "board,modem"});
    ASSERT_GE(zel::test::line_count(out), 3) << out;
    EXPECT_NE(out.find(R"("text":"clock set 4294967040","count":4294967040,)"), std::string::npos)
        << out;
    // 4294967040 + 512 is 4294967552, which less 2^32 is 256: the log gives the count after the
    // advance, already wrapped.
    EXPECT_NE(out.find(R"("text":"clock advance 512","count":256,)"), std::string::npos) << out;
    // The modem's offset moves the handset's time of day an hour past the host's.
    const size_t offset = out.find(R"("source":"modem","text":"offset 3600000 ms)");
    ASSERT_NE(offset, std::string::npos) << out;
    // In a record the host's stamp comes before the source and the handset's after it, so one
    // search goes back from the modem's line and the other forward. The 8 and 11 are the lengths
    // of the two key texts with their quotes, and 24 that of a moment.
    const std::string host = out.substr(out.rfind(R"("host":")", offset) + 8, 24);
    const size_t at = out.find(R"("handset":")", offset) + 11;
    // Both are UTC texts of one fixed width, so comparing them as strings compares the moments.
    EXPECT_GT(out.substr(at, 24), host) << out;
}

} // namespace
