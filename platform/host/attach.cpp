// Process attach on the host: the loader runs module_attach when the
// library is loaded into a process and module_detach when it is unloaded,
// as the platform calls the module entry. Attach finds the handset named by
// ZEL_HANDSET (or the default), maps its segment, and only then runs the
// module entry, so that the shared section and the clock page exist for it.
#include "attach.h"

#include "attach_state.h"
#include "platform/core.h"
#include "handset_dir.h"
#include "handset_segment.h"
#include "segment_map.h"
#include "tick/tick.h"
#include "vek_records.h"

#include <cstring>
#include <dlfcn.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

// The library's CORE_BOUND_SLOTs (platform/core_loader.h), bounded by the
// linker; weak, so that a build without a slot still links.
extern "C" char __start_zel_bound_slots[] __attribute__((weak, visibility("hidden")));
extern "C" char __stop_zel_bound_slots[] __attribute__((weak, visibility("hidden")));

namespace zel {

std::atomic<handset_segment*> g_segment{nullptr};
bool g_keep_mappings = false;

namespace {

segment_mapping g_mapping;
handset_segment* g_private = nullptr;

// Never destroyed: a destructor at exit may still run after this one would.
std::string& attached_dir_storage() {
    static std::string* dir = new std::string;
    return *dir;
}

// A process with no handset works on a private zeroed segment: the record
// is zero and the counter holds at 0, and nothing it does reaches a handset.
handset_segment* private_segment() {
    if (!g_private) {
        void* p = mmap(nullptr, sizeof(handset_segment), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        g_private = p == MAP_FAILED ? nullptr : new (p) handset_segment();
    }
    return g_private;
}

void* module_handle() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&module_handle), &info);
    return info.dli_fbase;
}

bool attach(const std::string& dir) {
    attached_dir_storage() = dir;
    std::string why;
    g_mapping = segment_map(dir, &why);
    attach_note(dir, g_mapping.segment, why);
    g_segment.store(g_mapping.segment ? g_mapping.segment : private_segment(),
                    std::memory_order_release);
    time_module_entry(module_handle(), DLL_PROCESS_ATTACH, nullptr);
    return g_mapping.segment != nullptr;
}

// A library loaded again starts with every binding slot zero: the modules
// of the old handset stay loaded (a thread may still run in one), but the
// next use binds the new handset's.
void forget_bindings() {
    char* begin = __start_zel_bound_slots;
    char* end = __stop_zel_bound_slots;
    if (begin && end > begin)
        std::memset(begin, 0, static_cast<size_t>(end - begin));
}

void detach() {
    // Threads of this process may still run (a test's tasks and timers, an
    // extension's thread): they see the private record from now on, and the
    // timer service lets go of the timers armed in the segment. The old
    // pages stay mapped, unused, for the process's life, so that a thread
    // still inside a call never reads unmapped memory.
    g_keep_mappings = true;
    time_module_entry(module_handle(), DLL_PROCESS_DETACH, nullptr);
    g_segment.store(private_segment(), std::memory_order_release);
    if (g_mapping.segment)
        timers_forget_within(g_mapping.segment, sizeof(handset_segment));
    if (g_mapping.fd >= 0)
        close(g_mapping.fd);
    g_mapping = {};
    forget_bindings();
}

__attribute__((constructor)) void module_attach() { attach(handset_dir_from_env()); }

// The detach at unload or exit runs the module entry, but leaves the
// mappings in place: the driver's tasks (the re-base task, the time event
// thread) may still be running in this process, and the platform would have
// stopped them first. The mappings go with the process.
__attribute__((destructor)) void module_detach() {
    g_keep_mappings = true;
    time_module_entry(module_handle(), DLL_PROCESS_DETACH, nullptr);
}

} // namespace

const std::string& attached_dir() { return attached_dir_storage(); }
bool segment_is_shared() { return g_mapping.segment != nullptr; }
int segment_fd() { return g_mapping.fd; }

bool host_reattach(const char* dir) {
    detach();
    return attach(dir);
}

} // namespace zel

extern "C" void* core_shared_section(void) { return zel::segment()->time_section; }

extern "C" void core_disable_thread_calls(void*) {
    // The host loader sends no thread notifications to begin with.
}
