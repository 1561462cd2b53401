/*
 * Builds the status in two passes: members_read finds out which processes run, then segment_read
 * adds what the shared segment holds and picks at most one problem to report. The overloads differ
 * in who opens the directory and who owns the mapping.
 */
#include "handset_status.h"

#include "emu/plumbing/printable_text.h"

#include "emu/plumbing/modem_shared.h"
#include "emu/plumbing/segment_map.h"
#include "emu/process/handset_members.h"

namespace zel {

namespace {

// Called for a running board only; otherwise these fields keep their defaults. Each value is
// loaded by itself, so count and timeline may belong to slightly different moments.
void read_segment(handset_status& s, handset_segment& seg) {
    s.boot_id = seg.header.boot_id;
    s.startup = startup_phase_read(seg);
    s.manual_clock = seg.clock.mode.load() == clock_mode::manual;
    s.clock_enabled = seg.clock.control.load() & kTickEnable;
    s.count = seg.clock.count();
    s.timeline = seg.clock.timeline.load();
    s.boot_utc_ns = seg.header.boot_utc_ns;
    s.lock = lock_holder_read(seg);
    s.lock_recoveries = seg.lock.recoveries.load();
    s.failed_writes = kernel_write_failures(seg);
}

// Whether the board and the device manager run.
handset_status members_read(const dir_handle& dir) {
    handset_status s;
    s.dir = dir.path();
    s.device_manager = device_manager_running(dir);
    pid_t pid = 0;
    s.running = handset_running(dir, &pid);
    s.board_pid = pid;
    return s;
}

// The rest from the segment, and what is wrong.
handset_status& segment_read(handset_status& s, const segment_mapping& m, const std::string& why) {
    // A board that was killed leaves its segment behind: it still tells
    // which device manager it had.
    if (m.segment) {
        s.device_manager_pid = static_cast<int>(m.segment->header.devmgr.pid.load());
        if (s.running)
            read_segment(s, *m.segment);
    }
    // The cases go from the outermost failure inwards, and the first that fits returns. With
    // neither the board nor a device manager running, problem stays empty: a halted handset is not
    // a fault.
    if (!s.running) {
        if (s.device_manager)
            s.problem =
                "the board is not running, but a device manager" +
                (s.device_manager_pid ? " (pid " + std::to_string(s.device_manager_pid) + ")"
                                      : std::string()) +
                " still does: " + kRebootHint;
        return s;
    }
    // A boot_id still at 0 marks a segment that could not be mapped or carries no boot id, so the
    // fields after it mean nothing and the reason in `why` is reported.
    if (!s.boot_id) {
        s.problem = "the board runs (pid " + std::to_string(s.board_pid) +
                    "), but its handset cannot be used: " + why;
        return s;
    }
    // A step of none is a board-only boot, where a missing device manager is expected.
    if (s.startup.step != startup_step::none && !s.device_manager)
        s.problem = "the device manager of this boot has stopped, and the time service with it: " +
                    std::string(kRebootHint);
    return s;
}

} // namespace

// The mapping stays the caller's: it is read here and not unmapped.
handset_status handset_status_read(const dir_handle& dir, const segment_mapping& mapped,
                                   const std::string& why) {
    handset_status s = members_read(dir);
    return segment_read(s, mapped, why);
}

handset_status handset_status_read(const dir_handle& dir) {
    handset_status s = members_read(dir);
    std::string why;
    segment_mapping m = segment_map(dir, &why);
    segment_read(s, m, why);
    // This overload made the mapping, so it releases it, after the last read of the segment.
    segment_unmap(m);
    return s;
}

handset_status handset_status_read(const std::string& dir) {
    // The temporary handle lives until the whole read has returned.
    return handset_status_read(handset_dir_open(dir));
}

std::string halt_first_hint(const std::string& dir) {
    return "halt it first with `zeltime --handset " + shell_word(dir) + " halt`";
}

} // namespace zel
