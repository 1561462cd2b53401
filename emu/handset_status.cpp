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
    s.manual_clock = seg.clock.mode.load() == clock_mode::manual;
    s.clock_enabled = seg.clock.control.load() & kTickEnable;
    s.count = seg.clock.count.load();
    s.timeline = seg.clock.timeline.load();
    s.lock_owner = seg.lock.word.load() & 0x3FFFFFFFu;
    s.lock_recoveries = seg.lock.recoveries.load();
    segment_unmap(m);
    return s;
}

std::string handset_status_text(const handset_status& s) {
    if (!s.running)
        return "handset " + s.dir + ": not running\n";
    std::string t = "handset " + s.dir + ": running (board pid " + std::to_string(s.board_pid) + ")\n";
    t += std::string("device manager: ") + (s.device_manager ? "running" : "not running") + "\n";
    t += std::string("clock: ") + (s.manual_clock ? "manual" : "live") + ", " +
         (s.clock_enabled ? "enabled" : "disabled") + "\n";
    t += "count: " + std::to_string(s.count) + "\n";
    t += "interrupt lock: " +
         (s.lock_owner ? "held by thread " + std::to_string(s.lock_owner) : std::string("free")) +
         (s.lock_recoveries ? ", taken over from a dead holder " +
                                  std::to_string(s.lock_recoveries) + " times"
                            : "") +
         "\n";
    return t;
}

std::string handset_status_json(const handset_status& s) {
    std::string j = "{\"running\":" + std::string(s.running ? "true" : "false");
    if (s.running) {
        j += ",\"board_pid\":" + std::to_string(s.board_pid);
        j += std::string(",\"device_manager\":") + (s.device_manager ? "true" : "false");
        j += std::string(",\"clock\":\"") + (s.manual_clock ? "manual" : "live") + "\"";
        j += std::string(",\"enabled\":") + (s.clock_enabled ? "true" : "false");
        j += ",\"count\":" + std::to_string(s.count);
        j += ",\"lock_owner\":" + std::to_string(s.lock_owner);
        j += ",\"lock_recoveries\":" + std::to_string(s.lock_recoveries);
    }
    return j + "}\n";
}

} // namespace zel
