#include "sleep_clock_device.h"

#include "clock_anchor.h"
#include "clock_server_link.h"
#include "emu/plumbing/futex.h"
#include "emu/plumbing/handset_log.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {

namespace {

// A served count further behind than this is taken back: the server was
// descheduled, stopped or is stuck. Looked at every kWatchMs, which bounds
// how long a stuck server's handsets hold their counts; a server that ends
// is seen at once, by its connection. Each look wakes the board, which costs
// tens of µs of CPU here: twice a second keeps twenty idle boards cheap.
constexpr uint64_t kMaxServedLagNs = 50'000'000;
constexpr int kWatchMs = 500;
// Tries at a server: soon after starting one, then backing off.
constexpr int kRetryAfterStartMs = 20;
constexpr int kRetryFirstMs = 100;
constexpr int kRetryMaxMs = 5000;
constexpr uint64_t kStartGapNs = 2'000'000'000; // at most one server start per board this often

timespec at_ns(uint64_t ns) {
    return timespec{static_cast<time_t>(ns / 1'000'000'000u),
                    static_cast<long>(ns % 1'000'000'000u)};
}

} // namespace

sleep_clock_device::sleep_clock_device(sleep_clock_page& page, clock_mode mode,
                                       uint32_t initial_count, bool enabled,
                                       uint32_t update_period_us, clock_server_place server)
    : page_(page), server_(std::move(server)) {
    anchor_start(page_, mode, initial_count, enabled,
                 update_period_us ? update_period_us : kDefaultUpdatePeriodUs);
    if (mode != clock_mode::live)
        return;
    wake_fd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
    if (!server_.dir.empty() && server_.segment_fd >= 0 && wake_fd_ >= 0)
        link_thread_ = std::thread([this] { link_run(); });
}

sleep_clock_device::~sleep_clock_device() {
    stop_.store(true);
    { std::lock_guard guard(state_mutex_); }
    state_changed_.notify_all();
    if (wake_fd_ >= 0) {
        const uint64_t one = 1;
        ssize_t n = write(wake_fd_, &one, sizeof one);
        (void)n;
    }
    if (link_thread_.joinable())
        link_thread_.join();
    if (thread_.joinable())
        thread_.join();
    if (wake_fd_ >= 0)
        close(wake_fd_);
}

// Brings the live count up to the host clock, and starts or stops counting
// when the enable bit changed (a driver may write it at any time).
void sleep_clock_device::tick_locked() {
    if (clock_update_count(page_, host_mono_ns()) == clock_update::needs_anchor &&
        anchor_follow_enable(page_))
        announce_change();
}

void sleep_clock_device::announce_change() {
    page_.changes.fetch_add(1, std::memory_order_acq_rel);
    futex_wake(&page_.changes, 0x7FFFFFFF);
}

// The board's own clock thread: once per period while no server ticks the
// page, asleep while one does.
void sleep_clock_device::run() {
    prctl(PR_SET_TIMERSLACK, 1UL); // wake on the period, not 50 µs after it
    const uint64_t period_ns = static_cast<uint64_t>(page_.update_period_us) * 1000u;
    uint64_t next = host_mono_ns();
    while (!stop_.load(std::memory_order_relaxed)) {
        {
            std::unique_lock state(state_mutex_);
            if (served_) {
                state_changed_.wait(state, [&] { return !served_ || stop_.load(); });
                next = host_mono_ns();
                continue;
            }
        }
        {
            std::lock_guard guard(mutex_);
            tick_locked();
        }
        next += period_ns;
        const uint64_t now = host_mono_ns();
        if (next + period_ns < now) // descheduled: go on from now, not in a burst
            next = now;
        const timespec due = at_ns(next);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
}

void sleep_clock_device::set_served(bool served) {
    {
        std::lock_guard guard(state_mutex_);
        served_ = served;
    }
    state_changed_.notify_all();
}

// True when the board halts within `ms`.
bool sleep_clock_device::stop_within(int ms) {
    pollfd p{wake_fd_, POLLIN, 0};
    if (ms > 0)
        poll(&p, 1, ms);
    return stop_.load();
}

// Registers with a server, hands the clock over while it serves, and takes
// it back when it does not.
void sleep_clock_device::link_run() {
    const uint32_t period_us = page_.update_period_us;
    int delay_ms = 0;
    uint64_t last_start = 0;
    bool told_failure = false;
    while (!stop_within(delay_ms)) {
        std::string why;
        bool nobody = false;
        const int connection =
            clock_server_register(server_.dir, period_us, server_.segment_fd, why, nobody);
        if (connection < 0) {
            const uint64_t now = host_mono_ns();
            if (nobody && (last_start == 0 || now - last_start >= kStartGapNs) &&
                clock_server_start(server_.bin_dir, server_.dir, period_us)) {
                last_start = now;
                delay_ms = kRetryAfterStartMs;
            } else {
                delay_ms = std::clamp(delay_ms * 2, kRetryFirstMs, kRetryMaxMs);
            }
            if (!nobody && !told_failure)
                handset_log(server_.handset_dir, "board", why + "; the board ticks its clock");
            told_failure = told_failure || !nobody;
            continue;
        }
        told_failure = false;
        handset_log(server_.handset_dir, "board",
                    "clock ticked by the clock server in " + server_.dir);
        set_served(true);
        const bool stopping = watch_server(connection, why);
        set_served(false);
        close(connection);
        if (stopping)
            return;
        handset_log(server_.handset_dir, "board", why + ": the board ticks its clock again");
        delay_ms = kRetryFirstMs;
    }
}

// While the server serves: re-anchors when it points out an enable change,
// and returns when the board halts (true) or the server is gone or behind.
bool sleep_clock_device::watch_server(int connection, std::string& why) {
    pollfd p[2] = {{connection, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    for (;;) {
        poll(p, 2, kWatchMs);
        if (stop_.load())
            return true;
        if (p[0].revents) {
            char buf[64];
            const ssize_t n = recv(connection, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                why = "the clock server is gone";
                return false;
            }
            if (n > 0 && std::find(buf, buf + n, kClockReanchor) != buf + n) {
                std::lock_guard guard(mutex_);
                if (anchor_follow_enable(page_))
                    announce_change();
            }
        }
        std::lock_guard guard(mutex_);
        if (clock_lag_ns(page_) > kMaxServedLagNs) {
            why = "the clock server fell behind";
            return false;
        }
    }
}

void sleep_clock_device::set(uint32_t count) {
    std::lock_guard guard(mutex_);
    tick_locked();
    anchor_set_count(page_, count);
    announce_change();
}

void sleep_clock_device::advance(uint32_t ticks) {
    std::lock_guard guard(mutex_);
    tick_locked();
    anchor_advance(page_, ticks);
    announce_change();
}

void sleep_clock_device::enable(bool on) {
    std::lock_guard guard(mutex_);
    if (on)
        page_.control.fetch_or(kTickEnable);
    else
        page_.control.fetch_and(~kTickEnable);
    anchor_follow_enable(page_);
    announce_change();
}

} // namespace zel
