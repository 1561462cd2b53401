// The sleep-clock device of the board. Live mode follows the host's
// monotonic clock at 32,768 Hz while TICK_ENABLE is set, publishing the
// count once per update period; manual mode holds the count until it is set
// or advanced. In manual mode set and advance act whatever the enable bit
// says: whoever drives a manual clock is its oscillator.
#ifndef ZEL_EMU_SLEEP_CLOCK_DEVICE_H
#define ZEL_EMU_SLEEP_CLOCK_DEVICE_H

#include "handset_segment.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zel {

// 210 µs: the count is at most one period behind the host clock. The
// period is a boot option; bench/bench_sleep_clock.cpp measures its cost.
inline constexpr uint32_t kDefaultUpdatePeriodUs = 210;

class sleep_clock_device {
public:
    sleep_clock_device(sleep_clock_page& page, clock_mode mode, uint32_t initial_count,
                       bool enabled, uint32_t update_period_us);
    ~sleep_clock_device();
    sleep_clock_device(const sleep_clock_device&) = delete;
    sleep_clock_device& operator=(const sleep_clock_device&) = delete;

    void set(uint32_t count);
    void advance(uint32_t ticks);
    void enable(bool on);

private:
    void run();
    void update_locked();
    void publish_locked(uint64_t timeline);
    void announce_change();

    sleep_clock_page& page_;
    std::mutex mutex_;
    uint64_t ref_mono_ns_ = 0;  // host time of ref_timeline_, while counting
    uint64_t ref_timeline_ = 0; // guarded by mutex_
    bool counting_ = false;     // guarded by mutex_
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Host monotonic time in nanoseconds.
uint64_t host_mono_ns();
// Ticks of 32,768 Hz in `ns` nanoseconds, rounded down.
uint64_t ns_to_ticks(uint64_t ns);

} // namespace zel

#endif
