// Named events, waits and sleep on the handset's kernel: one namespace for
// every process of the handset, auto-reset, the lowest index first, and
// handles that are checked, never followed.
#include "platform/core_events.h"

#include "attach.h"
#include "emu/kernel/event_namespace.h"
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Exercises events, waits and sleeps on a booted handset, with signals coming from the test
// itself, from a zeltime process and across a fork. A wait with a time-out of 0 serves as a probe:
// it returns at once, but a successful one also takes the signal, so the order of the waits is
// part of each test. Time-outs follow the manual clock and end only when a test advances it. The
// last error is read straight after the call it belongs to.
class CoreEvents : public ::testing::Test {
  protected:
    // Tests read core_get_last_error after this returns, so no other kernel call may follow the
    // create. A failed create is reported but still hands back null.
    core_handle make(const char16_t* name, uint32_t initial = 0) {
        core_handle h = core_event_create(nullptr, 0, initial, name);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Signals NAME from a process of its own, as a user of the handset would.
    void signal_from_outside(const std::string& name) {
        // The exit status is known only once the process has ended, so the event is already set
        // when this returns.
        const auto r = zel::test::run_zeltime(board.dir(), {"event", name});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // Advances the manual clock until `done`, at most 100 steps.
    void advance_until(const std::atomic<bool>& done, uint32_t step) {
        for (int i = 0; i < 100 && !done; ++i) {
            board.advance(step);
            // The pause is in host time, which the waiting thread needs to wake up and set done.
            // Repeated steps also cover a thread that begins its wait after the first one: later
            // steps still carry the clock past its deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    zel::test::handset board;
};

// Handles are turned into plain numbers so that a test can pass them through a pipe and build
// forged ones from their parts.
uint64_t value_of(core_handle h) {
    return reinterpret_cast<uintptr_t>(h);
}
core_handle handle_of(uint64_t v) {
    return reinterpret_cast<core_handle>(v);
}

TEST_F(CoreEvents, AutoResetAndLowestIndexFirstAcrossProcesses) {
    core_handle h[3] = {make(u"zel.A"), make(u"zel.B"), make(u"zel.C")};
    // C is set before A, and A twice, to tell index order from signal order. The first wait takes
    // A at index 0, the second finds only C at index 2, and the third finds nothing, because
    // setting A again while it was signalled added nothing.
    signal_from_outside("zel.C");
    signal_from_outside("zel.A");
    signal_from_outside("zel.A");
    EXPECT_EQ(core_wait_for_multiple(3, h, 0, 0), WAIT_OBJECT_0 + 0) << "the lowest index wins";
    EXPECT_EQ(core_wait_for_multiple(3, h, 0, 0), WAIT_OBJECT_0 + 2) << "C stayed signalled";
    EXPECT_EQ(core_wait_for_multiple(3, h, 0, 0), WAIT_TIMEOUT) << "two signals of A, one wait";

    // Starts at a value that is neither a failure, a time-out nor one of the three indexes.
    std::atomic<uint32_t> woke{WAIT_FAILED - 1};
    std::thread waiter([&] { woke = core_wait_for_multiple(3, h, 0, INFINITE); });
    // It does not matter whether the waiter is already waiting: the event stays signalled until a
    // wait takes it.
    signal_from_outside("zel.B");
    waiter.join();
    EXPECT_EQ(woke.load(), WAIT_OBJECT_0 + 1) << "a set in another process wakes the wait";
    for (core_handle e : h)
        EXPECT_EQ(core_close_handle(e), 1u);
}

TEST_F(CoreEvents, AnExistingNameIsTheSameEvent) {
    core_handle first = make(u"Shared");
    EXPECT_EQ(core_get_last_error(), ERROR_SUCCESS);
    // Opening an existing name still yields a usable handle; only the last error tells it from a
    // new event.
    core_handle second = make(u"Shared", 1);
    EXPECT_EQ(core_get_last_error(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(core_wait_for_multiple(1, &second, 0, 0), WAIT_TIMEOUT) << "initial state ignored";
    core_handle other = make(u"shared");
    EXPECT_EQ(core_get_last_error(), ERROR_SUCCESS) << "names are case-sensitive";

    EXPECT_EQ(core_event_set(first), 1u);
    // The unsignalled event comes first, so index 1 shows that the set made through one handle is
    // seen through the other.
    core_handle both[2] = {other, second};
    EXPECT_EQ(core_wait_for_multiple(2, both, 0, 0), WAIT_OBJECT_0 + 1);

    // Both handles of "Shared" hold a reference, so the name becomes free only after the second
    // close.
    core_close_handle(first);
    core_close_handle(second);
    core_close_handle(other);
    core_handle again = make(u"Shared");
    EXPECT_EQ(core_get_last_error(), ERROR_SUCCESS) << "the last release ends the event";
    core_close_handle(again);
}

TEST_F(CoreEvents, NamesAndFlagsThatAreRefused) {
    const std::u16string longest(260, u'x');
    const std::u16string too_long(261, u'x');
    struct {
        const char* reading;
        std::u16string name;
        uint32_t manual_reset;
        uint32_t error; // ERROR_SUCCESS: made
    } cases[] = {
        {"260 units is the longest name", longest, 0, ERROR_SUCCESS},
        {"261 units is too long", too_long, 0, ERROR_INVALID_NAME},
        {"no backslash in a name", u"Local\\Time", 0, ERROR_INVALID_NAME},
        {"manual reset is not kept", u"Manual", 1, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        core_handle h = core_event_create(nullptr, c.manual_reset, 0, c.name.c_str());
        // Must be read before the close below. A successful create sets ERROR_SUCCESS, so an
        // earlier row's error does not linger.
        EXPECT_EQ(core_get_last_error(), c.error) << c.reading;
        EXPECT_EQ(h != nullptr, c.error == ERROR_SUCCESS) << c.reading;
        if (h)
            core_close_handle(h);
    }
}

TEST_F(CoreEvents, WaitArgumentsThatFail) {
    core_handle a = make(u"zel.A");
    // A second handle to the same event: the duplicate check has to compare events, not just
    // handle values.
    core_handle a_again = make(u"zel.A");
    core_handle b = make(u"zel.B");
    core_handle many[65];
    for (core_handle& h : many)
        h = b;
    // The count is separate from the array, so the first row can pass a valid array with a count
    // of 0.
    struct {
        const char* reading;
        std::vector<core_handle> handles;
        uint32_t count;
        uint32_t wait_all;
    } cases[] = {
        {"no handles", {a}, 0, 0},
        {"more than 64", {many, many + 65}, 65, 0},
        {"one handle twice", {a, b, a}, 3, 0},
        {"two handles of one event", {a, b, a_again}, 3, 0},
        {"wait-all", {a, b}, 2, 1},
    };
    // Set beforehand so that the failing waits that include it have a signal they could wrongly
    // take; the last wait finds it still there.
    core_event_set(a);
    for (const auto& c : cases) {
        EXPECT_EQ(core_wait_for_multiple(c.count, c.handles.data(), c.wait_all, 0), WAIT_FAILED)
            << c.reading;
        EXPECT_EQ(core_get_last_error(), ERROR_INVALID_PARAMETER) << c.reading;
    }
    EXPECT_EQ(core_wait_for_multiple(1, &a, 0, 0), WAIT_OBJECT_0) << "failed waits take nothing";
}

TEST_F(CoreEvents, HandlesNotOpenInThisProcessAreRefused) {
    int to_parent[2], to_child[2];
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(to_child), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(to_child[1]);
        core_handle theirs = core_event_create(nullptr, 0, 0, u"Theirs");
        const uint64_t v = value_of(theirs);
        char done;
        _exit(write(to_parent[1], &v, sizeof v) == sizeof v && read(to_child[0], &done, 1) >= 0
                  ? 0
                  : 1);
    }
    close(to_child[0]);
    close(to_parent[1]);
    uint64_t theirs = 0;
    ASSERT_EQ(read(to_parent[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    ASSERT_NE(theirs, 0u);

    core_handle mine = make(u"Mine");
    core_handle gone = make(u"Gone");
    ASSERT_EQ(core_close_handle(gone), 1u);
    struct {
        const char* reading;
        uint64_t handle;
    } cases[] = {
        {"released", value_of(gone)},
        {"another process's", theirs},
        {"ours with another generation", value_of(mine) ^ 0x10000},
        {"past the table", 0xFFFF},
        {"ours beyond 32 bits", value_of(mine) | uint64_t{1} << 32},
        {"null", 0},
    };
    ASSERT_LE(theirs, 0xFFFFFFFFu) << "a handle is a 32-bit value, as the platform's are";
    ASSERT_LE(value_of(mine), 0xFFFFFFFFu);
    for (const auto& c : cases) {
        if (sizeof(core_handle) < sizeof(uint64_t) && c.handle > 0xFFFFFFFFu)
            continue; // no such pointer on a 32-bit processor
        core_handle h = handle_of(c.handle);
        EXPECT_EQ(core_event_set(h), 0u) << c.reading;
        EXPECT_EQ(core_get_last_error(), ERROR_INVALID_HANDLE) << c.reading;
        EXPECT_EQ(core_wait_for_multiple(1, &h, 0, 0), WAIT_FAILED) << c.reading;
        EXPECT_EQ(core_close_handle(h), 0u) << c.reading;
    }
    zel::event_look look{};
    ASSERT_TRUE(zel::kernel_event_look(*zel::segment(), u"Theirs", 6, look));
    EXPECT_EQ(look.refs, 1u) << "no refused close took the child's reference";
    EXPECT_FALSE(look.signalled) << "no refused set reached the child's event";
    EXPECT_EQ(core_event_set(mine), 1u) << "our own handle still works";
    EXPECT_EQ(core_wait_for_multiple(1, &mine, 0, 0), WAIT_OBJECT_0);

    close(to_child[1]);
    close(to_parent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    core_close_handle(mine);
}

TEST_F(CoreEvents, TimeOutsAndSleepsRunOnTheSleepClock) {
    core_handle e = make(u"Quiet");
    std::atomic<bool> done{false};
    std::atomic<uint32_t> result{0};
    std::thread waiter([&] {
        result = core_wait_for_multiple(1, &e, 0, 100);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << "a still clock ends no wait";
    // Rounded up, since 3276 counts are only 99.98 ms and would fall short of the deadline.
    advance_until(done, 3277); // 100 ms
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);

    done = false;
    std::thread sleeper([&] {
        core_sleep(50);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << "a still clock ends no sleep";
    // Rounded up again: 1638 counts would be 49.99 ms.
    advance_until(done, 1639); // 50 ms
    sleeper.join();
    EXPECT_TRUE(done);
    core_close_handle(e);
}

} // namespace
