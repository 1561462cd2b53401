/*
 * Emulates the modem's side of the time service: it derives a pair of sleep-clock count and time
 * stamp from the segment's clock plus an offset, and sends that pair to the registered
 * connections. Starting opens the socket and the wake-up descriptor, prepares the shared state and
 * runs two threads; stopping wakes and joins them before it closes anything. The offset and the
 * connection list are used under one mutex, so a change of time and the pair that announces it go
 * out as one step. The text commands answer with a line that begins with "ok".
 */
#include "modem.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/input_bounds.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/modem_protocol.h"

#include <cinttypes>
#include <cstdio>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {

namespace {

std::string hex32(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

std::string pair_text(uint32_t tick, uint64_t stamp) {
    char buf[64];
    snprintf(buf, sizeof buf, "%u 0x%016" PRIx64, tick, stamp);
    return buf;
}

} // namespace

modem_device::modem_device(handset_segment& seg, std::string dir, modem_options options)
    : seg_(seg), shared_(modem_of(seg)), dir_(std::move(dir)), options_(options),
      boot_fine_(fine_from_unix_ns(seg.header.boot_utc_ns)) {}

// Works after a failed or partial start and when called twice, since each thread and descriptor is
// tested first and the descriptors end at -1. The flag is set before the wake-up is written, so a
// thread that wakes finds it set.
void modem_device::stop() {
    stop_.store(true);
    if (wake_fd_ >= 0) {
        const uint64_t one = 1;
        ssize_t n = write(wake_fd_, &one, sizeof one);
        (void)n;
    }
    if (server_.joinable())
        server_.join();
    if (sync_.joinable())
        sync_.join();
    // Taken only after both joins: a thread that needed this mutex to finish could otherwise never
    // be joined. With the threads gone, nothing of theirs still uses the descriptors closed below.
    std::lock_guard guard(mutex_);
    for (const connection& c : connections_)
        close(c.fd);
    connections_.clear();
    if (listener_ >= 0) {
        close(listener_);
        unlink(handset_path(dir_, kModemSocket).c_str());
    }
    if (wake_fd_ >= 0)
        close(wake_fd_);
    listener_ = wake_fd_ = -1;
}

bool modem_device::start(std::string& error) {
    listener_ = channel_listen(dir_, kModemSocket, error);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Either descriptor may be open when this fails; stop() closes whichever is.
    if (listener_ < 0 || wake_fd_ < 0) {
        if (error.empty())
            error = "cannot make the modem's wake-up";
        return false;
    }
    // The sync item and the modem-up bit are dealt with before the threads start, so neither
    // thread runs ahead of them.
    smem_item(shared_, kSmemSyncItem, kSmemSyncItemSize);
    if (!options_.state_clear)
        smsm_state_change(shared_, 0, kSmsmModemUp, 0);
    server_ = std::thread([this] { serve(); });
    sync_ = std::thread([this] { sync_run(); });
    // The threads are running by now, so the pair is read under the mutex, which is released again
    // before the log is written.
    const pair p = [&] {
        std::lock_guard guard(mutex_);
        return bases_locked();
    }();
    std::string sync = options_.silent ? "never (silent)"
                                       : std::to_string(options_.sync_delay_ms) + " ms after 0x400";
    handset_log(dir_, "modem",
                "up at " + stamp_utc_text(p.stamp) + "; sync word " + sync + "; 0x100 of entry 0 " +
                    (options_.state_clear ? "left clear" : "set"));
    return true;
}

// The caller holds mutex_, which guards offset_fine_. Count and time line come from a single clock
// reading, so the count and the stamp name the same moment. The sum is kept in fine units and
// turned into a stamp only at the end.
modem_device::pair modem_device::bases_locked() const {
    const clock_reading now = read_clock(seg_.clock);
    const int64_t fine =
        boot_fine_ + static_cast<int64_t>(now.timeline) * kFinePerTick + offset_fine_;
    return {now.count, stamp_from_fine(fine)};
}

// The caller holds mutex_. A `pid` of 0 addresses every registered connection, any other value
// only those of that process. Returns how many sends succeeded, which is also what the shared push
// count grows by.
int modem_device::send_bases_locked(const pair& p, pid_t pid) {
    const std::string message = bases_message(p.tick, p.stamp);
    int sent = 0;
    for (const connection& c : connections_) {
        if (!c.registered || (pid != 0 && c.pid != pid))
            continue;
        // An extension that does not take its pair at once is cut off; it
        // registers again and asks anew.
        if (send(c.fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
            shutdown(c.fd, SHUT_RDWR);
        else
            ++sent;
    }
    if (sent > 0)
        shared_.pushes.fetch_add(static_cast<uint32_t>(sent));
    return sent;
}

bool modem_device::set_user_time(uint64_t stamp, pid_t from, std::string& why) {
    std::lock_guard guard(mutex_);
    const pair before = bases_locked();
    // The offset moves by the gap between the wanted time and the time now shown. With an offset
    // of 2000 ms, a clock at 12:00:05 and a request for 12:00:00, it becomes 2000 - 5000 = -3000
    // ms.
    const int64_t offset = offset_fine_ + fine_from_stamp(stamp) - fine_from_stamp(before.stamp);
    const int64_t offset_ms = ms_from_fine(offset);
    // Checked before anything is stored, so a refused time leaves the offset as it was and sends
    // nothing.
    if (!modem_offset_check(offset_ms, std::to_string(offset_ms), why))
        return false;
    offset_fine_ = offset;
    shared_.offset_ms.store(offset_ms);
    // Read again because `before` was computed with the old offset; the extensions must get the
    // new time.
    const pair p = bases_locked();
    const int sent = send_bases_locked(p, 0);
    handset_log(dir_, "modem",
                "user time " + stamp_utc_text(stamp) + " from pid " + std::to_string(from) +
                    "; offset now " + std::to_string(ms_from_fine(offset_fine_)) + " ms; sent (" +
                    pair_text(p.tick, p.stamp) + ") to " + std::to_string(sent));
    return true;
}

// Stamp, count and offset come from one hold of the mutex and agree with each other. The state
// words and counters live in shared memory and are read one by one, so they may move between
// lines.
std::string modem_device::show() {
    std::lock_guard guard(mutex_);
    const pair p = bases_locked();
    int registered = 0;
    for (const connection& c : connections_)
        registered += c.registered;
    char buf[96];
    snprintf(buf, sizeof buf, "0x%016" PRIx64, p.stamp);
    const uint32_t* sync =
        static_cast<const uint32_t*>(smem_item(shared_, kSmemSyncItem, kSmemSyncItemSize));
    std::string out = "ok stamp " + std::string(buf) + "\n";
    out += "time " + stamp_utc_text(p.stamp) + "\n";
    out += "count " + std::to_string(p.tick) + "\n";
    out += "offset_ms " + std::to_string(ms_from_fine(offset_fine_)) + "\n";
    out += "state0 " + hex32(smsm_state_get(shared_, 0)) + "\n";
    out += "state1 " + hex32(smsm_state_get(shared_, 1)) + "\n";
    // A null item is shown as 0.
    out += "sync " + hex32(sync ? __atomic_load_n(sync, __ATOMIC_ACQUIRE) : 0) + "\n";
    out += "registered " + std::to_string(registered) + "\n";
    out += "requests " + std::to_string(shared_.requests.load()) + "\n";
    out += "pushes " + std::to_string(shared_.pushes.load()) + "\n";
    for (const smem_event& e : smem_events(shared_)) {
        snprintf(buf, sizeof buf, "event %" PRIu64 " count %u id 0x%05x data %u %u %u pid %u\n",
                 e.index, e.count, e.id, e.data[0], e.data[1], e.data[2], e.pid);
        out += buf;
    }
    // Drops the final newline; the text is never empty, as it starts with the stamp line.
    out.pop_back();
    return out;
}

// Replaces the offset outright, where set_user_time works out a new one from the old. The offset
// is stored before the pair is computed, so the pair sent and returned already includes it.
std::string modem_device::set_offset(int64_t ms) {
    std::lock_guard guard(mutex_);
    offset_fine_ = fine_from_ms(ms);
    shared_.offset_ms.store(ms);
    const pair p = bases_locked();
    const int sent = send_bases_locked(p, 0);
    handset_log(dir_, "modem",
                "offset " + std::to_string(ms) + " ms: time " + stamp_utc_text(p.stamp) +
                    "; sent (" + pair_text(p.tick, p.stamp) + ") to " + std::to_string(sent));
    return "ok " + pair_text(p.tick, p.stamp);
}

std::string modem_device::push() {
    std::lock_guard guard(mutex_);
    const pair p = bases_locked();
    const int sent = send_bases_locked(p, 0);
    handset_log(dir_, "modem",
                "pushed (" + pair_text(p.tick, p.stamp) + ") to " + std::to_string(sent));
    return "ok " + pair_text(p.tick, p.stamp);
}

// Bits to set go in the third argument and bits to clear in the fourth, so setting 0x100 passes
// (0x100, 0) and clearing it (0, 0x100). The answer is the whole entry as read back afterwards,
// not just the bits asked for.
std::string modem_device::change_state(bool set, uint32_t entry, uint32_t bits) {
    smsm_state_change(shared_, entry, set ? bits : 0, set ? 0 : bits);
    const uint32_t now = smsm_state_get(shared_, entry);
    handset_log(dir_, "modem",
                std::string("state ") + (set ? "set " : "clear ") + hex32(bits) + " in entry " +
                    std::to_string(entry) + ": now " + hex32(now));
    return "ok " + hex32(now);
}

} // namespace zel
