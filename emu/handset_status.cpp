/*
 * Fills a status snapshot from a handset's mapped segment. When no handset runs or the mapping
 * fails, only `dir` is set and the other fields keep their defaults.
 */
#include "handset_status.h"

#include "handset_control.h"
#include "segment_map.h"

namespace zel {

handset_status handset_status_read(const std::string& dir) {
    handset_status s;
    s.dir = dir;
    pid_t pid = 0;
    if (!handset_running(dir, &pid))
        return s;
    segment_mapping m = segment_map(dir);
    if (!m.segment)
        return s;
    s.running = true;
    s.board_pid = pid;
    s.device_manager = device_manager_running(dir);
    const handset_segment& seg = *m.segment;
    // The words are loaded one after another with no lock taken here, so values of a running
    // handset may stem from slightly different moments.
    s.manual_clock = seg.clock.mode.load() == clock_mode::manual;
    s.clock_enabled = seg.clock.control.load() & kTickEnable;
    s.count = seg.clock.count();
    s.timeline = seg.clock.timeline.load();
    s.boot_utc_ns = seg.header.boot_utc_ns;
    s.lock_owner = seg.lock.word.load() & 0x3FFFFFFFu;
    s.lock_recoveries = seg.lock.recoveries.load();
    segment_unmap(m);
    return s;
}

} // namespace zel
