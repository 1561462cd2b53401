#include "status_record.h"

#include "utc_text.h"

namespace zeltime {

record clock_record(const zel::handset_status& s) {
    record r;
    r["mode"] = s.manual_clock ? "manual" : "live";
    r["enabled"] = s.clock_enabled;
    r["count"] = s.count;
    r["timeline"] = s.timeline;
    return r;
}

record status_record(const zel::handset_status& s) {
    record r;
    r["handset"] = s.dir;
    r["running"] = s.running;
    if (!s.running)
        return r;
    r["board_pid"] = s.board_pid;
    r["device_manager"] = s.device_manager;
    r["booted"] = zel::utc_text(s.boot_utc_ns / 1'000'000);
    r["clock"] = clock_record(s);
    record lock;
    lock["holder"] = s.lock_owner ? record{{"thread", s.lock_owner}} : record();
    lock["taken_from_dead_holders"] = s.lock_recoveries;
    r["interrupt_lock"] = lock;
    return r;
}

} // namespace zeltime
