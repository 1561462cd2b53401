// The sleep-clock device of the board. Live mode follows the host's
// monotonic clock at 32,768 Hz while TICK_ENABLE is set, publishing the
// count once per update period; manual mode holds the count until it is set
// or advanced. In manual mode set and advance act whatever the enable bit
// says: whoever drives a manual clock is its oscillator.
//
// A live clock is ticked by the user's clock server when one can be had
// (emu/clock/clock_server_link.h): the board registers its page and its own
// clock thread sleeps. A link thread watches the server; when the server
// goes away or falls behind, the clock thread takes the clock back at
// once, and the link tries a server again (starting one when none runs).
// The anchor (emu/clock/clock_anchor.h) is the board's alone to change: set,
// advance, enable and disable, and the re-anchoring when a driver wrote the
// enable bit, which the server only points out.
//
//   sleep_clock_device.*   the board's device: modes, set, advance, enable,
//                          its own clock thread and the link's watch
//   clock_anchor.*         the live count as a function of the host clock
//   clock_server_link.*    where the user's clock servers live, registering
//   clock_server.*         zel-clockd's loop over every registered page
//   clockd_main.cpp        zel-clockd, its options
//
// The page itself is laid out in emu/plumbing/handset_segment.h.
#ifndef ZEL_EMU_CLOCK_SLEEP_CLOCK_DEVICE_H
#define ZEL_EMU_CLOCK_SLEEP_CLOCK_DEVICE_H

#include "emu/plumbing/handset_segment.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zel {

// 210 µs: the count is at most one period behind the host clock. The
// period is a boot option; bench/bench_sleep_clock.cpp measures its cost.
inline constexpr uint32_t kDefaultUpdatePeriodUs = 210;

// Where a live clock may be handed to a clock server.
struct clock_server_place {
    std::string dir;         // the servers' directory; empty: the board ticks its clock itself
    std::string bin_dir;     // where zel-clockd is
    std::string handset_dir; // for the log
    int segment_fd = -1;     // the handset's segment, passed to the server
};

class sleep_clock_device {
  public:
    sleep_clock_device(sleep_clock_page& page, clock_mode mode, uint32_t initial_count,
                       bool enabled, uint32_t update_period_us, clock_server_place server = {});
    ~sleep_clock_device();
    sleep_clock_device(const sleep_clock_device&) = delete;
    sleep_clock_device& operator=(const sleep_clock_device&) = delete;

    void set(uint32_t count);
    void advance(uint32_t ticks);
    void enable(bool on);

  private:
    void run();
    void tick_locked();
    void announce_change();
    void link_run();
    bool watch_server(int connection, std::string& why);
    void set_served(bool served);
    bool stop_within(int ms);

    sleep_clock_page& page_;
    const clock_server_place server_;
    std::mutex mutex_; // serialises the anchor's changes
    std::atomic<bool> stop_{false};
    int wake_fd_ = -1; // an eventfd: stop
    std::mutex state_mutex_;
    std::condition_variable state_changed_;
    bool served_ = false; // guarded by state_mutex_: a server ticks the page
    std::thread thread_;
    std::thread link_thread_;
};

} // namespace zel

#endif
