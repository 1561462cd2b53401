// The process's attachment to its handset, which the core library keeps:
// the segment it maps (the handset's, or a private zeroed one where none
// runs) and the handset's directory. The process attaches when the first
// module registers its entry (core_module_attach, core_inline.h), and every
// registered module's entry runs after an attach and before a detach.
//
// The executive layer follows the attachment here (attach_watch), and the
// tests, which link the library's objects, move the process to another
// handset as if the library had been unloaded and loaded again.
#ifndef ZEL_PLATFORM_LINUX_ATTACH_H
#define ZEL_PLATFORM_LINUX_ATTACH_H

#include "emu/plumbing/handset_segment.h"

#include <atomic>
#include <string>

namespace zel {

// The segment this process is attached to. Never null once a module has
// attached. Atomic because a test may move the process to another handset
// while its threads run (host_reattach); the load is a plain one on the
// hosts we build for.
extern std::atomic<handset_segment*> g_segment;
inline handset_segment* segment() {
    return g_segment.load(std::memory_order_acquire);
}
// True when segment() is a booted handset's.
bool segment_is_shared();
// The handset segment's descriptor (-1 for the private one), from which
// get_virtual_address maps the clock page.
int segment_fd();
// True once a detach has run: from then on no mapping is undone, since
// threads of this process may still be inside a call on the old one.
bool mappings_kept();

// The handset directory this process attached to (whether a handset runs
// there or not): where its registry hive is.
const std::string& attached_dir();

// Detaches from the current handset and attaches to the one in `dir` (a
// private zeroed one when none runs there). Returns true when a booted
// handset was found.
bool host_reattach(const char* dir);

// What another part of the binding keeps about the segment follows it:
// `attached` runs after every attach, and at once when the process is
// attached already; `leaving` before the process leaves a booted handset's
// segment for another. Either may be null. Called under the attachment's
// own lock, so neither may attach or register.
struct attach_watcher {
    void (*attached)(handset_segment& seg);
    void (*leaving)(handset_segment& seg);
};
void attach_watch(attach_watcher watcher);

} // namespace zel

#endif
