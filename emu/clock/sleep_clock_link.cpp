// The board's side of its clock server: the link thread of the sleep clock
// (emu/clock/sleep_clock_device.h), which registers the page, hands the
// clock over while a server serves, and tries again after losing one, as
// far as it still trusts it.
#include "sleep_clock_device.h"

#include "clock_anchor.h"
#include "clock_server_link.h"
#include "emu/plumbing/handset_log.h"
#include "server_trust.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {

namespace {

// Tries at a server: soon after starting one, then backing off.
constexpr int kRetryAfterStartMs = 20;
constexpr int kRetryFirstMs = 100;
constexpr int kRetryMaxMs = 5000;
// A directory the board cannot use is looked at again this rarely at most.
constexpr int kDirRetryMaxMs = 60'000;
// At most one server start per board this often; doubled each time a start
// brought no server that answers.
constexpr uint64_t kStartGapFirstNs = 2'000'000'000;
constexpr uint64_t kStartGapMaxNs = 60'000'000'000;

void drain(int event_fd) {
    uint64_t n;
    while (read(event_fd, &n, sizeof n) > 0) {
    }
}

} // namespace

void sleep_clock_device::link_log(const std::string& text) const {
    handset_log(server_.handset_dir, "board", text);
}

// True when the board halts within `ms`.
bool sleep_clock_device::stop_within(int ms) {
    pollfd p{wake_fd_, POLLIN, 0};
    if (ms > 0)
        poll(&p, 1, ms);
    return stop_.load();
}

// Registers with a server, hands the clock over while it serves, and takes
// it back when it does not. Each kind of failure is logged once until the
// board is served again.
void sleep_clock_device::link_run() {
    const uint32_t period_us = page_.update_period_us;
    const std::string& dir = server_.dir;
    server_trust trust;
    int delay_ms = 0;
    uint64_t last_start = 0, start_gap = kStartGapFirstNs;
    bool told_dir = false, told_refusal = false, told_start = false;
    while (delay_ms >= 0 && !stop_within(delay_ms)) {
        std::string why;
        if (!clock_server_dir_ready(dir, why)) {
            if (!told_dir)
                link_log(why + ": the board ticks its clock and starts no clock server there");
            told_dir = true;
            delay_ms = std::clamp(delay_ms * 2, kRetryFirstMs, kDirRetryMaxMs);
            continue;
        }
        told_dir = false;
        bool nobody = false;
        const int connection =
            clock_server_register(dir, period_us, server_.segment_fd, why, nobody);
        if (connection >= 0) {
            last_start = 0;
            start_gap = kStartGapFirstNs;
            told_refusal = told_start = false;
            delay_ms = serve_through(connection, trust);
            continue;
        }
        delay_ms = std::clamp(delay_ms * 2, kRetryFirstMs, kRetryMaxMs);
        if (!nobody) {
            if (!told_refusal)
                link_log(why + "; the board ticks its clock");
            told_refusal = true;
            continue;
        }
        const uint64_t now = host_mono_ns();
        if (last_start != 0 && now - last_start < start_gap)
            continue;
        if (last_start != 0) { // the last start brought no server
            if (!told_start)
                link_log("a clock server started in " + dir +
                         " does not answer; the board ticks its clock and starts one less often");
            told_start = true;
            start_gap = std::min(start_gap * 2, kStartGapMaxNs);
        }
        if (clock_server_start(server_.bin_dir, dir, period_us)) {
            last_start = now;
            delay_ms = kRetryAfterStartMs;
        }
    }
}

// Hands the clock to the server on `connection` until the board halts, the
// server is gone or it falls behind. The wait before the next registration;
// -1 when the board halts.
int sleep_clock_device::serve_through(int connection, server_trust& trust) {
    if (!trust.quiet())
        link_log("clock ticked by the clock server in " + server_.dir);
    drain(taken_fd_);
    const uint64_t since = host_mono_ns();
    set_served(true);
    const link_end end = watch_server(connection);
    set_served(false);
    close(connection);
    switch (end) {
    case link_end::halts:
        return -1;
    case link_end::gone:
        trust.gone();
        link_log("the clock server is gone: the board ticks its clock again");
        return kRetryFirstMs;
    case link_end::behind:
        break;
    }
    const server_verdict verdict = trust.fell_behind(host_mono_ns() - since);
    if (verdict.tell)
        link_log("the clock server in " + server_.dir +
                 " fell behind twice: the board ticks its clock, and tries that server again "
                 "after " +
                 std::to_string(verdict.retry_ms / 1000) + " s, then at waits that double up to " +
                 std::to_string(kDistrustMaxMs / 1000) +
                 " s while it falls behind, without logging each");
    else if (!trust.quiet())
        link_log("the clock server fell behind: the board ticks its clock again");
    return verdict.retry_ms;
}

// While the server serves: re-anchors when it points out an enable change,
// until the board halts, the server closes the connection, or the clock
// thread took the clock back from it.
sleep_clock_device::link_end sleep_clock_device::watch_server(int connection) {
    pollfd p[3] = {{connection, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {taken_fd_, POLLIN, 0}};
    for (;;) {
        if (poll(p, 3, -1) < 0 && errno != EINTR)
            return link_end::gone;
        if (stop_.load())
            return link_end::halts;
        if (p[2].revents)
            return link_end::behind;
        if (!p[0].revents)
            continue;
        char buf[64];
        const ssize_t n = recv(connection, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return link_end::gone;
        if (n > 0 && std::find(buf, buf + n, kClockReanchor) != buf + n) {
            std::lock_guard guard(mutex_);
            if (anchor_follow_enable(page_))
                announce_change();
        }
    }
}

} // namespace zel
