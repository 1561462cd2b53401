/*
 * Builds the status record step by step and stops early when there is nothing more to tell.
 * status_record puts the start-up, clock and lock holder records inside its own, so a reader must
 * expect later fields to be absent.
 */
#include "status_record.h"

#include "emu/plumbing/modem_shared.h"
#include "emu/plumbing/utc_text.h"

#include <cinttypes>
#include <cstdio>

namespace zeltime {

std::string boot_id_hex(uint64_t id) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, id);
    return buf;
}

record clock_record(const zel::handset_status& s) {
    record r;
    r["mode"] = s.manual_clock ? "manual" : "live";
    r["enabled"] = s.clock_enabled;
    r["count"] = s.count;
    r["timeline"] = s.timeline;
    return r;
}

record startup_record(const zel::startup_phase& p) {
    record r;
    r["phase"] = zel::startup_step_name(p.step);
    if (p.step == zel::startup_step::handshake && p.waited_known) {
        r["ticks_waited"] = p.ticks_waited;
        r["timeout_ticks"] = zel::kHandshakeTimeoutTicks;
    }
    return r;
}

// Null when the lock is free.
record holder_record(const zel::lock_holder& h) {
    // A thread id of 0 marks a free lock; a default-made record is JSON null.
    if (h.tid == 0)
        return record();
    record r;
    r["thread"] = h.tid;
    r["process"] = h.pid;
    r["name"] = h.name;
    r["state"] = zel::lock_holder_state(h);
    // A negative held_ms means the time is not known and becomes null, so it is not mistaken for a
    // duration.
    r["held_ms"] = h.held_ms >= 0 ? record(h.held_ms) : record();
    r["held_ms_at_most"] = h.held_ms_at_most;
    return r;
}

record status_record(const zel::handset_status& s) {
    record r;
    r["handset"] = s.dir;
    r["running"] = s.running;
    if (!s.problem.empty())
        r["problem"] = s.problem;
    if (!s.running && !s.device_manager)
        return r;
    if (s.running)
        r["board_pid"] = s.board_pid;
    r["device_manager"] = s.device_manager;
    if (s.device_manager && s.device_manager_pid)
        r["device_manager_pid"] = s.device_manager_pid;
    // A boot id of 0 ends the record here, since the fields below describe a particular boot.
    if (!s.boot_id)
        return r;
    r["boot_id"] = boot_id_hex(s.boot_id);
    r["booted"] = zel::utc_text(s.boot_utc_ns / 1'000'000);
    r["startup"] = startup_record(s.startup);
    r["clock"] = clock_record(s);
    record lock;
    lock["holder"] = holder_record(s.lock);
    lock["taken_from_dead_holders"] = s.lock_recoveries;
    r["interrupt_lock"] = lock;
    record failed;
    failed["count"] = s.failed_writes.count;
    // The last failure is added only when there has been one; with a count of 0 the key is absent,
    // not null.
    if (s.failed_writes.count)
        failed["last"] = s.failed_writes.last;
    r["failed_writes"] = failed;
    return r;
}

} // namespace zeltime
