/*
 * Publishes a 64-bit timeline of ticks run and, from it, a 32-bit count: the timeline plus
 * set_offset, cut to 32 bits. In live mode a thread calls update_locked once per period. The set,
 * advance and enable calls go through it too, under mutex_, so that each works on a fresh
 * timeline, and then announce the change on a futex word.
 */
#include "sleep_clock_device.h"

#include "futex.h"

#include <ctime>
#include <sys/prctl.h>

namespace zel {

uint64_t host_mono_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Seconds and remainder are scaled apart, since ns * kTickRate would overflow 64 bits after about
// six and a half days. 1,500,000,000 ns gives 32768 + 16384 = 49152.
uint64_t ns_to_ticks(uint64_t ns) {
    return ns / 1'000'000'000u * kTickRate + ns % 1'000'000'000u * kTickRate / 1'000'000'000u;
}

sleep_clock_device::sleep_clock_device(sleep_clock_page& page, clock_mode mode,
                                       uint32_t initial_count, bool enabled,
                                       uint32_t update_period_us)
    : page_(page) {
    page_.mode.store(mode);
    page_.update_period_us = update_period_us ? update_period_us : kDefaultUpdatePeriodUs;
    page_.set_offset.store(initial_count);
    page_.timeline.store(0);
    page_.count.store(initial_count);
    page_.control.store(enabled ? kTickEnable : 0);
    if (mode == clock_mode::live) {
        std::lock_guard guard(mutex_);
        update_locked();
        thread_ = std::thread([this] { run(); });
    }
}

sleep_clock_device::~sleep_clock_device() {
    // The thread tests stop_ once per period, so the join can take about that long; a manual clock
    // has no thread to join.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

// Brings the live count up to the host clock, and starts or stops counting
// when the enable bit changed (a driver may write it at any time).
void sleep_clock_device::update_locked() {
    if (page_.mode.load() != clock_mode::live)
        return;
    const bool enabled = page_.control.load(std::memory_order_acquire) & kTickEnable;
    const uint64_t now = host_mono_ns();
    uint64_t timeline = page_.timeline.load(std::memory_order_relaxed);
    // Worked out from the reference pair, not added to the last value, so that rounding does not
    // pile up between updates.
    if (counting_)
        timeline = ref_timeline_ + ns_to_ticks(now - ref_mono_ns_);
    if (enabled != counting_) {
        // Both references move on a switch: a stop keeps the ticks run so far, and a start leaves
        // out the time spent stopped.
        counting_ = enabled;
        ref_mono_ns_ = now;
        ref_timeline_ = timeline;
    }
    publish_locked(timeline);
}

void sleep_clock_device::publish_locked(uint64_t timeline) {
    page_.timeline.store(timeline, std::memory_order_release);
    page_.count.store(static_cast<uint32_t>(timeline + page_.set_offset.load()),
                      std::memory_order_release);
}

void sleep_clock_device::announce_change() {
    page_.changes.fetch_add(1, std::memory_order_acq_rel);
    futex_wake(&page_.changes, 0x7FFFFFFF);
}

void sleep_clock_device::run() {
    prctl(PR_SET_TIMERSLACK, 1UL); // wake on the period, not 50 µs after it
    const uint64_t period_ns = static_cast<uint64_t>(page_.update_period_us) * 1000u;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!stop_.load(std::memory_order_relaxed)) {
        {
            std::lock_guard guard(mutex_);
            const bool was_counting = counting_;
            update_locked();
            if (was_counting != counting_) {
                announce_change();
            }
        }
        next.tv_nsec += static_cast<long>(period_ns);
        while (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        // An absolute deadline keeps the loop's own work from stretching the period. The sleep
        // rejects a tv_nsec of a second or more, hence the carry above.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

void sleep_clock_device::set(uint32_t count) {
    std::lock_guard guard(mutex_);
    update_locked();
    const uint64_t timeline = page_.timeline.load();
    // Modulo 2^32: with the timeline at 1000, setting 10 stores 4294966306, and the sum wraps to
    // 10.
    page_.set_offset.store(count - static_cast<uint32_t>(timeline));
    publish_locked(timeline);
    announce_change();
}

void sleep_clock_device::advance(uint32_t ticks) {
    std::lock_guard guard(mutex_);
    update_locked();
    const uint64_t timeline = page_.timeline.load() + ticks;
    // Without this, the next update while counting would start from the old reference and take the
    // ticks back.
    ref_timeline_ += ticks;
    publish_locked(timeline);
    announce_change();
}

void sleep_clock_device::enable(bool on) {
    std::lock_guard guard(mutex_);
    if (on)
        page_.control.fetch_or(kTickEnable);
    else
        page_.control.fetch_and(~kTickEnable);
    update_locked();
    announce_change();
}

} // namespace zel
