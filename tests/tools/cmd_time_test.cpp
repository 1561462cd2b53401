// zeltime get, now, bases and notices, each from a process of its own.
#include "support/cli_handset.h"

#include <gtest/gtest.h>

namespace {

using zel::test::run_zeltime;

class ZeltimeTime : public zel::test::cli_handset {
  protected:
    void SetUp() override { boot(); }
};

TEST_F(ZeltimeTime, TheZeroRecordCountsFromTheEpoch) {
    // 327680 ticks at 32768 a second are 10 s. The stamp counts units of 1.25 ms above sixteen
    // fraction bits: 10000 ms are 8000 units, 0x1f40.
    ok({"clock", "set", "327680"});
    EXPECT_EQ(ok({"get", "--secs"}), "10\n");
    EXPECT_EQ(ok({"get", "--ms"}), "10000\n");
    EXPECT_EQ(ok({"get", "--stamp"}), "0x000000001f400000\n");
    EXPECT_EQ(ok({"now"}).substr(0, 31), "time: 1980-01-06T00:00:10.000Z\n");
    EXPECT_EQ(ok({"get"}), "stamp: 0x000000001f400000\nms: 10000\nsecs: 10\nuptime ms: 10000\n")
        << "no value asked for: all four";
}

TEST_F(ZeltimeTime, BasesFromOneProcessAreSeenByTheNextAndNoticed) {
    ok({"clock", "set", "1000"});
    ok({"bases", "1000", "0x0000000100020003"});
    EXPECT_EQ(ok({"get", "--stamp"}), "0x0000000100020003\n");
    ok({"clock", "advance", "32768"});
    // 32768 ticks add 800 units of 1.25 ms, 0x320 above the fraction bits; the low bits 0x0003
    // stay.
    EXPECT_EQ(ok({"get", "--stamp"}), "0x0000000103220003\n") << "one second later";
    const std::string notices = ok({"notices"});
    // The stamp holds 0x10002 = 65538 whole units, 81922.5 ms, shown cut to 1 min 21.922 s.
    EXPECT_NE(notices.find("kind: bases, tick: 1000, stamp: 0x0000000100020003, time: "
                           "1980-01-06T00:01:21.922Z\n"),
              std::string::npos)
        << notices;
}

TEST_F(ZeltimeTime, UptimeRunsOnAcrossNewBases) {
    ok({"clock", "advance", "65536"});
    const std::string before = ok({"get", "--uptime-ms"});
    // The clock stands still between the two readings, so any difference would come from the new
    // bases.
    ok({"bases", "65536", "0x0000100000000000"});
    EXPECT_EQ(ok({"get", "--uptime-ms"}), before);
}

TEST_F(ZeltimeTime, BadInputChangesNothing) {
    // In turn: two values asked for at once, a stamp of 65 bits, a tick of 2^32 and a missing
    // stamp.
    for (std::vector<std::string> args : {std::vector<std::string>{"get", "--ms", "--secs"},
                                          {"bases", "1", "0x1ffffffffffffffff"},
                                          {"bases", "4294967296", "1"},
                                          {"bases", "1"}}) {
        auto r = run_zeltime(dir, args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(ok({"notices"}), "") << "no bases were installed";
}

} // namespace
