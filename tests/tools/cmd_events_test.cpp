// zeltime event, set-time and rtc, as a user runs them against a handset.
#include "attach.h"
#include "emu/kernel/event_namespace.h"
#include "platform/core_clock.h"
#include "platform/core_events.h"
#include "support/cli_handset.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"
#include "support/run_zeltime.h"
#include "tools/drive/event_holder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using zel::test::run_zeltime;

// Sets the platform clock, signals named events and reads the clock back through the built
// program, while the test process itself is attached to the same handset. That puts two processes
// on each check: the test holds an event or writes the zone, and the command signals or prints it.
// An event has to be open in the test before the command runs, or there is nobody to receive the
// signal. Clock readings can be compared to the millisecond because the handset's time stands
// still between commands.
class ZeltimeEvents : public ::testing::Test {
  protected:
    std::string ok(std::vector<std::string> args) {
        auto r = run_zeltime(board.dir(), args);
        // EXPECT rather than ASSERT, which gtest allows only in functions returning void; after a
        // failure the test goes on with whatever was printed.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    zel::test::handset board;
};

TEST_F(ZeltimeEvents, SetTimeSetsTheClockAndSignalsTheUserTimeEvent) {
    core_handle e = core_event_create(nullptr, 0, 0, u"TimeAtomSetUserTimeEvent");
    ok({"set-time", "2030-01-01 00:00:00"});
    // A timeout of 0 only looks. The command has already ended, so a signal it sent must be there
    // by now.
    EXPECT_EQ(core_wait_for_multiple(1, &e, 0, 0), WAIT_OBJECT_0);
    EXPECT_EQ(ok({"rtc"}), "clock: 2030-01-01T00:00:00.000Z\nbias minutes: 0\ndaylight: no\n");
    SYSTEMTIME t{};
    // Read through the library in the test process, not through the command that set it.
    core_clock_get(&t);
    EXPECT_EQ(t.year, 2030u) << "the clock of every process";
    core_close_handle(e);
}

// A moment in the form every command prints (any offset) sets the clock
// to its UTC, and set-time says what it set in that form.
TEST_F(ZeltimeEvents, SetTimeTakesRfc3339AndSaysWhatItSetInIt) {
    const struct {
        const char* given;
        const char* clock;
    } cases[] = {
        {"2030-01-01T00:00:00Z", "2030-01-01T00:00:00.000Z"},
        {"2030-01-01T02:30:00+02:30", "2030-01-01T00:00:00.000Z"},
        {"2029-12-31T19:00:05.750-05:00", "2030-01-01T00:00:05.000Z"},
        {"2030-06-01 12:00:00", "2030-06-01T12:00:00.000Z"},
    };
    // An offset is subtracted to reach UTC: 02:30 at +02:30 is 00:00, and 19:00:05.750 at -05:00
    // is 00:00:05.750 on the next day, of which the fraction is cut to .000.
    for (const auto& c : cases) {
        const std::string out = ok({"set-time", c.given});
        // rfind with position 0 can match only at the start, so this is a prefix test and more
        // output may follow. The first 19 characters are the date and time up to the seconds,
        // without the milliseconds that only `rtc` prints.
        EXPECT_EQ(out.rfind(std::string("platform clock: set to ") +
                                std::string(c.clock).substr(0, 19) + "Z\n",
                            0),
                  0u)
            << c.given << ": " << out;
        EXPECT_EQ(ok({"rtc"}),
                  std::string("clock: ") + c.clock + "\nbias minutes: 0\ndaylight: no\n")
            << c.given;
    }
}

// Network time takes the same moments, and says the time it sent in RFC 3339.
TEST(ZeltimeNitzDates, TakesRfc3339AndSaysTheTimeSentInIt) {
    zel::test::booted_handset h;
    const auto r = run_zeltime(h.dir, {"nitz", "--time", "2030-01-01T01:00:00+01:00"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\ntime: 2030-01-01T00:00:00Z\n"), std::string::npos) << r.out;
    // The offset lacks its minutes, so it is not RFC 3339 and the command ends with 2 rather than
    // guess them.
    const auto bad = run_zeltime(h.dir, {"nitz", "--time", "2030-01-01T01:00:00+01"});
    EXPECT_EQ(bad.status, 2) << bad.err;
}

TEST_F(ZeltimeEvents, ATimeThatDoesNotExistChangesNothing) {
    ok({"set-time", "2030-01-01 00:00:00"});
    // Opened after the good set-time; opened before it, the event would already be signalled and
    // the timeout expected at the end would fail.
    core_handle e = core_event_create(nullptr, 0, 0, u"TimeAtomSetUserTimeEvent");
    // Covers a 29 February in a common year, hour 24, month 13, a year before 1601, a missing
    // time, an impossible offset and free text. Hour 24 is refused here although `zeltime secs`
    // takes it and carries it into the next day.
    for (const char* bad : {"2030-02-29 00:00:00", "2030-01-01 24:00:00", "2030-13-01 00:00:00",
                            "1600-12-31 23:59:59", "2030-01-01", "2030-02-29T00:00:00Z",
                            "2030-01-01T00:00:00+25:00", "1 hour ago"}) {
        auto r = run_zeltime(board.dir(), {"set-time", bad});
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_EQ(zel::test::line_count(r.err), 1) << r.err;
    }
    EXPECT_EQ(ok({"rtc"}), "clock: 2030-01-01T00:00:00.000Z\nbias minutes: 0\ndaylight: no\n");
    EXPECT_EQ(core_wait_for_multiple(1, &e, 0, 0), WAIT_TIMEOUT) << "nothing was signalled";
    core_close_handle(e);
}

// Dates the platform clock can hold but the time service cannot: its
// seconds count would wrap (year 30827 came out in 2111). Refused, naming
// the range; its two ends are taken.
TEST_F(ZeltimeEvents, ATimeBeyondTheServicesCalendarIsRefused) {
    ok({"set-time", "2030-01-01 00:00:00"});
    // The second and fourth dates lie one second outside either end. In the calendar of `jul` and
    // `secs`, which has a 29 February 2100, the upper end is count 4294535295. The next count,
    // 4294535296, is what `secs` gives for 1980-01-01: from there on the 32-bit count stands for
    // the five days before the epoch, so the range stops short of 2^32 - 1.
    for (const char* bad : {"30827-12-31 23:59:59", "2116-02-06 06:28:16", "2200-01-01 00:00:00",
                            "1980-01-05 23:59:59", "1601-01-01 00:00:00"}) {
        auto r = run_zeltime(board.dir(), {"set-time", bad});
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_NE(r.err.find("1980-01-06 00:00:00 to 2116-02-06 06:28:15"), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(ok({"rtc"}), "clock: 2030-01-01T00:00:00.000Z\nbias minutes: 0\ndaylight: no\n");
    for (const char* end : {"1980-01-06 00:00:00", "2116-02-06 06:28:15"})
        ok({"set-time", end});
}

// Run just after a boot, a command may come before the time event thread
// has opened its events: it waits for the thread rather than signal into
// nothing, and gives up on an event that nobody opens.
TEST_F(ZeltimeEvents, AnEventOpenedAMomentLaterIsWaitedFor) {
    core_handle e = nullptr;
    std::thread opener([&e] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        e = core_event_create(nullptr, 0, 0, u"TimeAtomSetUserTimeEvent");
    });
    // The 30 seconds are only a ceiling for a loaded machine; the event opens after about 100 ms.
    EXPECT_TRUE(zel::drive::event_held_within(*zel::segment(), u"TimeAtomSetUserTimeEvent",
                                              std::chrono::seconds(30)));
    // The join has to come before `e` is used below, since the other thread writes it.
    opener.join();
    EXPECT_FALSE(zel::drive::event_held_within(*zel::segment(), u"NobodyHasThis",
                                               std::chrono::milliseconds(20)));
    core_close_handle(e);
}

TEST_F(ZeltimeEvents, EventSignalsTheNamedEvent) {
    core_handle e = core_event_create(nullptr, 0, 0, u"RegistryFlushEvent");
    ok({"event", "RegistryFlushEvent"});
    EXPECT_EQ(core_wait_for_multiple(1, &e, 0, 0), WAIT_OBJECT_0);
    auto unheld = run_zeltime(board.dir(), {"event", "NobodyHasThis"});
    // An event nobody holds is not an error: the command succeeds and puts a remark on the error
    // output.
    EXPECT_EQ(unheld.status, 0);
    EXPECT_NE(unheld.err.find("no process of the handset has 'NobodyHasThis' open"),
              std::string::npos);
    // 13 is the length of the name in UTF-16 units, without a terminator. The look must find
    // nothing, as a handle left open by the ended command would keep the event in the handset's
    // names.
    zel::event_look l{};
    EXPECT_FALSE(zel::kernel_event_look(*zel::segment(), u"NobodyHasThis", 13, l))
        << "zeltime released its handle";
    auto bad = run_zeltime(board.dir(), {"event", "Local\\Name"});
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(zel::test::line_count(bad.err), 1) << bad.err;
    core_close_handle(e);
}

TEST_F(ZeltimeEvents, RtcShowsTheZoneAnotherProcessWrote) {
    zel::test::handset_hive registry(board.dir());
    TIME_ZONE_INFORMATION zone{};
    // The bias is what is added to local time to get UTC, so -60 is a zone one hour ahead of it; a
    // negative value also checks that the sign survives into the JSON.
    zone.bias = -60;
    ASSERT_NE(core_time_zone_set(&zone), 0u);
    core_daylight_set(1);
    const std::string json = ok({"rtc", "--json"});
    EXPECT_NE(json.find(",\"bias_minutes\":-60,\"daylight\":true}"), std::string::npos) << json;
}

TEST(ZeltimeEventsNoHandset, SayPlainlyThatNoHandsetRuns) {
    const std::string dir = zel::test::temp_dir("zel-cli-none");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"rtc"}, {"event", "X"}, {"set-time", "2030-01-01 00:00:00"}}) {
        auto r = run_zeltime(dir, args);
        EXPECT_NE(r.status, 0) << args[0];
        EXPECT_NE(r.err.find("no handset runs"), std::string::npos) << r.err;
    }
    zel::test::remove_tree(dir);
}

} // namespace
