#include "attach_state.h"

#include "segment_map.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace zel {

namespace {

struct noted_attach {
    bool noted = false;
    std::string dir;
    const handset_segment* mapped = nullptr;
    std::string why;
};

std::mutex g_mutex;

// Never destroyed: a library's detach may run after this file's statics
// would have gone.
noted_attach& noted() {
    static noted_attach* n = new noted_attach;
    return *n;
}

std::string boot_text(uint64_t id) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, id);
    return buf;
}

} // namespace

void attach_note(const std::string& dir, const handset_segment* mapped, const std::string& why) {
    std::lock_guard guard(g_mutex);
    noted() = {true, dir, mapped, mapped ? std::string() : why};
}

const handset_segment* attach_mapped() {
    std::lock_guard guard(g_mutex);
    return noted().mapped;
}

namespace {

// The attach `n` as it stands, against the segment of `current_dir` now
// (null: of the directory attached to).
attach_report attach_state_against(const noted_attach& n, const dir_handle* current_dir) {
    if (!n.noted)
        return {};
    if (!n.mapped)
        return {attach_state::not_attached, n.why};
    // The old segment stays mapped in this process after its handset is
    // halted (the board marks it halting, then unlinks it).
    const uint64_t mine = n.mapped->header.boot_id;
    const std::string gone =
        "the handset this process attached to in " + n.dir + " (boot " + boot_text(mine) + ") ";
    const std::string restart = "; a process belongs to the boot it attached to: start it again";
    segment_mapping now = current_dir ? segment_map(*current_dir) : segment_map(n.dir);
    const uint64_t current = now.segment ? now.segment->header.boot_id : 0;
    segment_unmap(now);
    if (current == mine && n.mapped->header.state.load() == segment_state::up)
        return {attach_state::attached, ""};
    return {attach_state::gone,
            gone + "was halted" +
                (current && current != mine
                     ? ", and the directory booted anew since (boot " + boot_text(current) + ")"
                     : std::string()) +
                restart};
}

noted_attach noted_now() {
    std::lock_guard guard(g_mutex);
    return noted();
}

} // namespace

attach_report attach_state_now() {
    return attach_state_against(noted_now(), nullptr);
}

attach_report attach_state_now(const dir_handle& dir) {
    return attach_state_against(noted_now(), &dir);
}

} // namespace zel
