// zeltime modem ..., and the modem's boot options, as a user runs them.
#include "support/child_process.h"
#include "support/cli_handset.h"

#include <gtest/gtest.h>

namespace {

using zel::test::run_zeltime;

// Drives the emulated modem through zeltime's modem commands and boot options, and reads the
// effect back from "modem show" or the log. Each test boots its own handset with the options it
// needs, since these are fixed at boot. The clock moves only when a test advances it, so the
// printed ticks are exact.
class ZeltimeModem : public zel::test::cli_handset {
  protected:
    // The added newline pins the end of the line, so "offset ms: -25" would not match -250. The
    // start is not pinned.
    bool shows(const std::string& line) {
        return ok({"modem", "show"}).find(line + "\n") != std::string::npos;
    }
    std::string dir;
};

TEST_F(ZeltimeModem, ShowOffsetAndStateChangeTheModemAndSaySo) {
    boot({});
    EXPECT_TRUE(shows("offset ms: 0"));
    EXPECT_TRUE(shows("state0: 0x00000100"));
    EXPECT_TRUE(shows("sync: 0x00000000"));
    const std::string pair = ok({"modem", "offset", "-250"});
    // rfind with position 0 is a test for a prefix. The tick is 0 because the clock has not been
    // advanced yet.
    EXPECT_EQ(pair.rfind("0 0x", 0), 0u) << "TICK STAMP: " << pair;
    EXPECT_TRUE(shows("offset ms: -250"));
    EXPECT_EQ(ok({"modem", "state", "set", "1", "0x30"}), "0x00000030\n");
    // Clearing works on the word left by the command before: 0x30 without 0x10 leaves 0x20.
    EXPECT_EQ(ok({"modem", "state", "clear", "1", "0x10"}), "0x00000020\n");
    EXPECT_TRUE(shows("state1: 0x00000020"));
    ok({"clock", "advance", "32768"});
    EXPECT_EQ(ok({"modem", "push"}).rfind("32768 0x", 0), 0u);
}

TEST_F(ZeltimeModem, TheSyncWordWaitsForItsDelayOnTheClock) {
    boot({"--modem-delay-ms", "1000"});
    EXPECT_NE(ok({"log"}).find("sync word 1000 ms after 0x400"), std::string::npos);
    // Setting this bit starts the delay that the log line above announces; until then, advancing
    // the clock would not bring the sync word.
    ok({"modem", "state", "set", "0", "0x400"});
    // 32768 ticks are one second, just the 1000 ms of the delay.
    ok({"clock", "advance", "32768"});
    // The word may appear shortly after the advance has returned, so it is polled for.
    EXPECT_TRUE(zel::test::eventually([&] { return shows("sync: 0x00000001"); }));
}

TEST_F(ZeltimeModem, AModemBootedWithItsStateClearAndSilentIsNeitherUpNorAnswering) {
    boot({"--modem-state-clear", "--modem-silent"});
    // A plain boot shows 0x00000100 here, so the option is what cleared it.
    EXPECT_TRUE(shows("state0: 0x00000000"));
    EXPECT_NE(ok({"log"}).find("sync word never (silent)"), std::string::npos);
}

TEST_F(ZeltimeModem, BadInputIsOneLineOfErrorAndChangesNothing) {
    boot({});
    const std::vector<std::vector<std::string>> bad = {
        {"modem", "offset", "5s"},           {"modem", "offset", "99999999999999999"},
        {"modem", "state", "set", "8", "1"}, {"modem", "state", "flip", "0", "1"},
        {"modem", "state", "set", "0"},      {"modem"},
    };
    for (const auto& args : bad) {
        auto r = run_zeltime(dir, args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
    }
    EXPECT_TRUE(shows("offset ms: 0"));
    EXPECT_TRUE(shows("state0: 0x00000100"));
}

TEST(ZeltimeModemNoHandset, SaysNoHandsetRuns) {
    // The directory does not exist at all, and the user still gets the plain message rather than a
    // file error.
    auto r = run_zeltime("/nonexistent-handset", {"modem", "show"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no handset runs"), std::string::npos) << r.err;
}

} // namespace
