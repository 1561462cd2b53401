// The time event thread, run in a process of its own as in the driver's
// process, served through the handset's named events; and the platform
// clock as a stamp of whole seconds.
#include "attach.h"
#include "handset/handset.h"

#include "emu/kernel/event_namespace.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/view/notice_journal_view.h"
#include "platform/core_clock.h"
#include "platform/core_events.h"
#include "platform/registry_test_support.h"
#include "registry_process.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kTimeKey = "HKEY_CURRENT_USER\\ControlPanel\\Time";

// Waits up to 10 s for `ready`; false if it never came.
bool eventually(const std::function<bool()>& ready) {
    for (int i = 0; i < 1000; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Looks at the event without waiting on it, so a pending signal stays for the thread to take. The
// result starts as no references and not signalled, which is how the tests recognise an event that
// does not exist.
zel::event_look look(uint32_t index) {
    const char16_t* name = time_event_names[index];
    zel::event_look l{0, false};
    zel::kernel_event_look(*zel::segment(), name, zel::event_name_units(name), l);
    return l;
}

std::vector<zel::notice_entry> notices() {
    return zel::journal_read(*reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal),
                             0)
        .entries;
}

// How often the hive has been flushed, as the hive counts it.
int64_t flushes(const std::string& dir) {
    sqlite3* db = nullptr;
    // Stays -1 if the hive cannot be opened or queried, so a failure cannot be mistaken for a
    // count of 0.
    int64_t n = -1;
    if (sqlite3_open_v2((dir + "/hive.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT flushes FROM reg_meta", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

// The thread in a child process, as the start-up would run it there.
pid_t start_thread_process() {
    zel::attached_hive_close(); // a connection is never used across fork
    const pid_t child = fork();
    if (child == 0) {
        time_event_thread(0);
        // Reached only when the thread function returns. _exit skips the exit handlers and
        // destructors inherited from the test process, so the child cannot tear down the parent's
        // fixture.
        _exit(0);
    }
    return child;
}

class TimeEventThread : public ::testing::Test {
  protected:
    void SetUp() override {
        thread = start_thread_process();
        ASSERT_GT(thread, 0);
        // The events must exist before a test signals them; otherwise signal() would create them
        // itself and its check for ERROR_ALREADY_EXISTS would fail.
        ASSERT_TRUE(eventually([] { return look(0).refs && look(1).refs && look(2).refs; }))
            << "the thread did not make its events";
    }
    void TearDown() override {
        // The thread serves events without end, so it has to be killed; waitpid then reaps the
        // child before the board it uses is destroyed.
        kill(thread, SIGKILL);
        waitpid(thread, nullptr, 0);
    }

    // Signals event `index` as another process of the handset would, and
    // waits until the thread has taken the signal.
    void signal(uint32_t index) {
        core_handle h = core_event_create(nullptr, 0, 0, time_event_names[index]);
        // Creating an event under an existing name opens it, and only the last error tells the two
        // apart, so it is checked before another call can change it.
        ASSERT_EQ(core_get_last_error(), ERROR_ALREADY_EXISTS);
        ASSERT_EQ(core_event_set(h), 1u);
        // Taken does not mean served: the thread's wait clears the signal before the work for it
        // is done. A test that needs the result must wait for that too.
        EXPECT_TRUE(eventually([&] { return !look(index).signalled; })) << "not taken";
        core_close_handle(h);
    }
    // Signals the flush and waits for it: every event signalled before has
    // then been served.
    void flush_and_wait() {
        // The count is read before the signal, since a quick flush could otherwise already be in
        // it and the wait would never end well. One thread serves all three events, so work it
        // took earlier is finished before it flushes.
        const int64_t before = flushes(board.dir());
        signal(TIME_EVENT_REGISTRY_FLUSH);
        EXPECT_TRUE(eventually([&] { return flushes(board.dir()) > before; })) << "no flush";
    }

    zel::test::handset board;
    zel::test::handset_hive registry{board.dir()};
    pid_t thread = -1;
};

TEST_F(TimeEventThread, ASettingsChangeReachesTheKernel) {
    registry.set_dword(kTimeKey, "UseGsmNetworkTime", 1);
    registry.set_dword(kTimeKey, "AppsToModemTimeOffset", 0xFFFFFFFFu);
    signal(TIME_EVENT_REGISTRY_UPDATED);
    ASSERT_TRUE(eventually([] { return notices().size() == 1; }));
    const zel::notice_entry n = notices()[0];
    EXPECT_EQ(n.size, 12u);
    EXPECT_EQ(n.words[0], 4u);
    EXPECT_EQ(n.words[1], 1u);
    EXPECT_EQ(n.words[2], 0xFFFFFFFFu);
}

TEST_F(TimeEventThread, AFailedReadAfterAGoodOneSendsNothing) {
    registry.set_dword(kTimeKey, "AppsToModemTimeOffset", 5);
    signal(TIME_EVENT_REGISTRY_UPDATED);
    ASSERT_TRUE(eventually([] { return notices().size() == 1; }));

    registry.remove_key(kTimeKey);
    signal(TIME_EVENT_REGISTRY_UPDATED);
    // The absence of a notice cannot be waited for. The completed flush marks a point by which the
    // failed read has been handled, and only then is the count meaningful.
    flush_and_wait();
    EXPECT_EQ(notices().size(), 1u) << "not the earlier values again";

    // Brings the key back with this one value, so UseGsmNetworkTime is absent. The thread must
    // clear its variables before each read for the notice to hold 4, 0, 7.
    registry.set_dword(kTimeKey, "AppsToModemTimeOffset", 7);
    signal(TIME_EVENT_REGISTRY_UPDATED);
    ASSERT_TRUE(eventually([] { return notices().size() == 2; }));
    EXPECT_EQ(notices()[1].words[1], 0u) << "an absent value is 0, not the earlier 1";
    EXPECT_EQ(notices()[1].words[2], 7u);
}

TEST_F(TimeEventThread, AFlushMakesTheRegistryDurable) {
    const int64_t before = flushes(board.dir());
    ASSERT_GE(before, 0);
    signal(TIME_EVENT_REGISTRY_FLUSH);
    EXPECT_TRUE(eventually([&] { return flushes(board.dir()) == before + 1; }));
}

TEST_F(TimeEventThread, SignalsWhileTheThreadIsBusyAreServedOnce) {
    // Event 2 keeps the thread asleep for 50 ms of the manual clock, which
    // does not move until the test advances it.
    signal(TIME_EVENT_SET_USER_TIME);
    core_handle h = core_event_create(nullptr, 0, 0, time_event_names[0]);
    // An event is either signalled or not and keeps no count, so setting it three times leaves one
    // signal to take.
    for (int i = 0; i < 3; ++i)
        core_event_set(h);
    // This is real time, during which the manual clock stands still; a thread that slept on the
    // host's clock could get ahead here.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(look(0).signalled) << "served before the 50 ms of event 2 had passed";
    board.advance(1639); // 50 ms
    ASSERT_TRUE(eventually([] { return !look(0).signalled; }));
    // Ensures that the settings notice has been written before the notices are counted.
    flush_and_wait();
    EXPECT_EQ(notices().size(), 1u) << "three signals, one wait";
    core_close_handle(h);
}

TEST_F(TimeEventThread, TheUserTimeReachesTheModemInWholeSeconds) {
    // The 750 ms lie late in the second on purpose: with the 50 ms wait the clock reads .800, and
    // both the log line and the stamp must still show the whole second.
    const SYSTEMTIME set{2030, 1, 0, 1, 0, 0, 0, 750};
    ASSERT_EQ(core_clock_set(&set), 1u);
    signal(TIME_EVENT_SET_USER_TIME);
    board.advance(1639); // the 50 ms before the clock is read: it reads 00:00:00.800
    const std::string log_file = zel::handset_path(board.dir(), zel::kLogFile);
    const std::string from =
        "user time 2030-01-01T00:00:00.000Z from pid " + std::to_string(thread);
    // The log line carries the child's pid, which proves who handed the time over. Waiting for it
    // also keeps the modem query below from running too early.
    EXPECT_TRUE(eventually([&] {
        return zel::test::read_file(log_file).find(from) != std::string::npos;
    })) << zel::test::read_file(log_file);
    std::string answer, error;
    ASSERT_TRUE(zel::board_request(board.dir(), "modem show", answer, error)) << error;
    // One second is 0x3200000 in a stamp, and 2030 begins 1,577,491,200 seconds after the epoch of
    // 6 January 1980; the product is this number.
    EXPECT_NE(answer.find("stamp 0x0125d4a460000000"), std::string::npos)
        << "the modem's time is now the stamp handed over: " << answer;
}

TEST(TimeEventThreadStart, AnEventThatCannotBeMadeEndsTheThreadAndReleasesTheOthers) {
    zel::test::handset board;
    std::vector<core_handle> fillers;
    // Fills the event table except for two places, so the thread can make its first two events and
    // fails on the third.
    for (uint32_t i = 0; i + 2 < zel::kEventObjects; ++i) {
        // Two letters count in base 26 to keep the names distinct, as one name used twice would
        // take up only one place: 27 gives "fbb".
        const std::u16string name = {u'f', char16_t(u'a' + i % 26), char16_t(u'a' + i / 26)};
        fillers.push_back(core_event_create(nullptr, 0, 0, name.c_str()));
        ASSERT_NE(fillers.back(), nullptr);
    }
    const pid_t thread = start_thread_process();
    int status = -1;
    // WNOHANG makes this a poll that also reaps the child, so the kill and second waitpid are
    // needed only if it never ended.
    const bool ended = eventually([&] { return waitpid(thread, &status, WNOHANG) == thread; });
    if (!ended) {
        kill(thread, SIGKILL);
        waitpid(thread, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the thread ran on without its third event";
    // A status of 0 means a normal return through _exit(0), not death by a signal.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(look(0).refs, 0u) << "released: the event is gone";
    EXPECT_EQ(look(1).refs, 0u);
    for (core_handle h : fillers)
        core_close_handle(h);
}

class TimeStampFromClock : public ::testing::Test {
  protected:
    zel::test::handset board;
};

TEST_F(TimeStampFromClock, TheMillisecondsAreDropped) {
    const struct {
        const char* reading;
        SYSTEMTIME clock;
        uint64_t stamp;
    } cases[] = {
        {"12:00:00.999 gives the stamp of 12:00:00",
         {2024, 5, 0, 1, 12, 0, 0, 999},
         0x1048271e8000000},
        {"the epoch", {1980, 1, 0, 6, 0, 0, 0, 0}, 0},
        {"one second and 999 ms after the epoch", {1980, 1, 0, 6, 0, 0, 1, 999}, 0x3200000},
        {"2030 begins", {2030, 1, 0, 1, 0, 0, 0, 1}, 0x125d4a460000000},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(core_clock_set(&c.clock), 1u) << c.reading;
        // Both halves start with junk, so the epoch's stamp of 0 shows that each half is written.
        time_stamp s{0xDEAD, 0xBEEF};
        time_stamp_from_clock(&s);
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ(uint64_t{s.high} << 32 | s.low, c.stamp) << c.reading;
    }
}

} // namespace
