#include "sleep_clock_device.h"

#include "clock_anchor.h"
#include "emu/plumbing/futex.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zel {

namespace {

timespec at_ns(uint64_t ns) {
    return timespec{static_cast<time_t>(ns / 1'000'000'000u),
                    static_cast<long>(ns % 1'000'000'000u)};
}

// The clock thread's sleep while served: a futex of this process alone
// (the private variant costs less to wake), with an absolute deadline on
// the host's monotonic clock.
void wait_until(std::atomic<uint32_t>& word, uint32_t expected, uint64_t deadline_ns) {
    const timespec due = at_ns(deadline_ns);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_BITSET_PRIVATE, expected,
            &due, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void wake_all(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

void signal_event(int fd) {
    const uint64_t one = 1;
    ssize_t n = write(fd, &one, sizeof one);
    (void)n;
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
    taken_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
    if (!server_.dir.empty() && server_.segment_fd >= 0 && wake_fd_ >= 0 && taken_fd_ >= 0)
        link_thread_ = std::thread([this] { link_run(); });
}

sleep_clock_device::~sleep_clock_device() {
    stop_.store(true);
    wake_all(served_);
    if (wake_fd_ >= 0)
        signal_event(wake_fd_);
    if (link_thread_.joinable())
        link_thread_.join();
    if (thread_.joinable())
        thread_.join();
    for (int fd : {wake_fd_, taken_fd_})
        if (fd >= 0)
            close(fd);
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
// page, and the server's watch while one does. Where the user may have a
// real-time priority, the lowest one wakes it on time on a busy host, as
// it does the server's (a few µs a wake): a look that a loaded host wakes
// tens of ms late would let a count stand still past its bound.
void sleep_clock_device::run() {
    prctl(PR_SET_TIMERSLACK, 1UL); // wake on the period, not 50 µs after it
    const sched_param rt{sched_get_priority_min(SCHED_FIFO)};
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt);
    const uint64_t period_ns = static_cast<uint64_t>(page_.update_period_us) * 1000u;
    uint64_t next = host_mono_ns();
    while (!stop_.load(std::memory_order_relaxed)) {
        if (watch_served()) {
            next = host_mono_ns();
            continue;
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

// While a server ticks the page: looks every kServedWatchNs whether it keeps
// up, and when it does not, takes the clock back and ticks it at once, then
// tells the link. False when no server ticks the page. The looks fall on
// whole multiples of kServedWatchNs of the host clock, so that the boards
// of a host wake together, which costs each less than waking alone.
bool sleep_clock_device::watch_served() {
    if (served_.load() == 0)
        return false;
    uint64_t look = host_mono_ns() / kServedWatchNs * kServedWatchNs;
    while (served_.load() == 1 && !stop_.load()) {
        look += kServedWatchNs;
        while (served_.load() == 1 && !stop_.load() && host_mono_ns() < look)
            wait_until(served_, 1, look);
        // The anchor is read without the lock first: one read while the
        // board changes it may show a lag that is not there, which the
        // look under the lock then does not.
        if (served_.load() != 1 || stop_.load() || clock_lag_ns(page_) <= kMaxServedLagNs)
            continue;
        std::lock_guard guard(mutex_);
        uint32_t served = 1;
        if (clock_lag_ns(page_) > kMaxServedLagNs && served_.compare_exchange_strong(served, 0)) {
            tick_locked();
            signal_event(taken_fd_);
        }
    }
    return true;
}

void sleep_clock_device::set_served(bool served) {
    served_.store(served ? 1 : 0);
    wake_all(served_);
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
