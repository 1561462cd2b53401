// The sleep-clock device of the board. Live mode follows the host's
// monotonic clock at 32,768 Hz while TICK_ENABLE is set, publishing the
// count once per update period; manual mode holds the count until it is set
// or advanced. In manual mode set and advance act whatever the enable bit
// says: whoever drives a manual clock is its oscillator.
//
// A live clock is ticked by the user's clock server when one can be had
// (emu/clock/clock_server_link.h): the board registers its page and its own
// clock thread only looks, every kServedWatchNs, whether the server keeps
// up; one more than kMaxServedLagNs behind (stopped, stuck, descheduled) it
// takes the clock back at once and ticks it. So a count stands still at
// most kServedWatchNs + kMaxServedLagNs because of its server, whatever the
// server does, plus however late the host wakes the thread. A link thread
// registers, follows the server's notes and its connection (a server that
// ends is seen at once), and tries a server again when it lost one
// (starting one when none runs), as far as it still trusts it
// (emu/clock/server_trust.h).
// The anchor (emu/clock/clock_anchor.h) is the board's alone to change: set,
// advance, enable and disable, and the re-anchoring when a driver wrote the
// enable bit, which the server only points out.
//
//   sleep_clock_device.*   the board's device: modes, set, advance, enable,
//                          its own clock thread and the link's watch
//   clock_anchor.*         the live count as a function of the host clock
//   clock_server_link.*    where the user's clock servers live, registering
//   clock_registration.*   a board's registration: its text, built and parsed
//   clock_server.*         zel-clockd's loop over every registered page
//   sleep_clock_link.cpp   the link thread: registering, handing over, retrying
//   server_trust.*         how far a board still trusts its clock server
//   clockd_main.cpp        zel-clockd, its options
//   segment_slots.*        where the server maps segments; a cut one survived
//   refusal_log.*          the registrations a server refuses, in its log
//
// The page itself is laid out in emu/plumbing/handset_segment.h.
#ifndef ZEL_EMU_CLOCK_SLEEP_CLOCK_DEVICE_H
#define ZEL_EMU_CLOCK_SLEEP_CLOCK_DEVICE_H

#include "emu/plumbing/handset_segment.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zel {

class server_trust;

// 210 µs: the count is at most one period behind the host clock. The
// period is a boot option; bench/bench_sleep_clock.cpp measures its cost.
inline constexpr uint32_t kDefaultUpdatePeriodUs = 210;

// A count stands still at most 75 ms because of its server. Each look is
// one wake of the board (15 to 25 µs of CPU on our machines for a board
// that has slept, against 6 to 14 µs for a thread that wakes every period),
// 17 a second: twenty served boards wake 333 times a second in all, where
// one board ticking its own clock at 210 µs wakes 4,762 times. The lag
// allowed is 71 periods of 210 µs, which a server with the real-time
// priority it asks for does not reach unless it is stopped.
inline constexpr uint64_t kServedWatchNs = 60'000'000;
inline constexpr uint64_t kMaxServedLagNs = 15'000'000;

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
    enum class link_end { halts, gone, behind };

    void run();
    bool watch_served();
    void tick_locked();
    void announce_change();
    // The link thread (sleep_clock_link.cpp).
    void link_run();
    int serve_through(int connection, server_trust& trust);
    link_end watch_server(int connection);
    void link_log(const std::string& text) const;
    void set_served(bool served);
    bool stop_within(int ms);

    sleep_clock_page& page_;
    const clock_server_place server_;
    std::mutex mutex_; // serialises the anchor's changes
    std::atomic<bool> stop_{false};
    int wake_fd_ = -1;  // an eventfd: stop
    int taken_fd_ = -1; // an eventfd: the clock thread took the clock back from the server
    // 1 while a server ticks the page; a futex the clock thread sleeps on
    // meanwhile, woken when it changes and when the board halts.
    std::atomic<uint32_t> served_{0};
    std::thread thread_;
    std::thread link_thread_;
};

} // namespace zel

#endif
