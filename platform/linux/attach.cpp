// Process attach on the host. The host's loader calls no entry point, so
// each module registers its entry from a constructor (CORE_MODULE_ENTRY,
// core_inline.h); the first registration attaches the process to the
// handset that ZEL_HANDSET names (or the default) and maps its segment, and
// only then does any entry run, so that the shared section and the clock
// page exist for it.
#include "attach.h"

#include "emu/plumbing/attach_state.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/segment_map.h"
#include "emu/plumbing/thread_facts.h"
#include "platform/core.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

// The library's CORE_BOUND_SLOTs (platform/core_loader.h), bounded by the
// linker; weak, so that a build without a slot still links.
extern "C" char __start_zel_bound_slots[] __attribute__((weak, visibility("hidden")));
extern "C" char __stop_zel_bound_slots[] __attribute__((weak, visibility("hidden")));

namespace zel {

std::atomic<handset_segment*> g_segment{nullptr};

namespace {

struct registered_module {
    core_module_entry entry;
    void* handle;
    char* slots; // its CORE_BOUND_SLOTs, [slots, slots_end)
    char* slots_end;
};

// A process loads one module with an entry, the library, seldom two; the
// tables are fixed so that registering needs no allocation at load.
constexpr size_t kMaxModules = 8;
constexpr size_t kMaxWatchers = 8;

// Guards everything below: registrations, watchers and (re)attaching.
std::mutex g_mutex;
registered_module g_modules[kMaxModules];
size_t g_module_count = 0;
attach_watcher g_watchers[kMaxWatchers];
size_t g_watcher_count = 0;
segment_mapping g_mapping;
handset_segment* g_private = nullptr;
std::atomic<bool> g_keep_mappings{false};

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

void run_entries(uint32_t reason) {
    for (size_t i = 0; i < g_module_count; ++i)
        g_modules[i].entry(g_modules[i].handle, reason, nullptr);
}

// A module loaded again starts with every binding slot zero: the modules
// of the old handset stay loaded (a thread may still run in one), but the
// next use binds the new handset's.
void forget_bindings() {
    for (size_t i = 0; i < g_module_count; ++i)
        if (g_modules[i].slots && g_modules[i].slots_end > g_modules[i].slots)
            std::memset(g_modules[i].slots, 0,
                        static_cast<size_t>(g_modules[i].slots_end - g_modules[i].slots));
}

// A segment found but refused (cut short, foreign, of another layout) is
// worth a line in the handset's log: without it the process would carry on
// with its private record and nobody would know why.
void log_refusal(const std::string& dir, const std::string& why) {
    const uint32_t pid = static_cast<uint32_t>(getpid());
    handset_log(dir, "attach",
                "process " + std::to_string(pid) + " (" + thread_facts_read(pid).name +
                    ") did not attach: " + why);
}

// Maps the handset of `dir` and tells the watchers; the entries are the
// caller's to run.
bool attach_to(const std::string& dir) {
    attached_dir_storage() = dir;
    std::string why;
    g_mapping = segment_map(dir, &why);
    if (g_mapping.refused)
        log_refusal(dir, why);
    attach_note(dir, g_mapping.segment, why);
    handset_segment* seg = g_mapping.segment ? g_mapping.segment : private_segment();
    g_segment.store(seg, std::memory_order_release);
    for (size_t i = 0; i < g_watcher_count; ++i)
        if (g_watchers[i].attached)
            g_watchers[i].attached(*seg);
    return g_mapping.segment != nullptr;
}

void detach_all() {
    // Threads of this process may still run (a test's tasks and timers, an
    // extension's thread): they see the private record from now on, and the
    // watchers let go of what they keep in the segment (the timers armed
    // there). The old pages stay mapped, unused, for the process's life, so
    // that a thread still inside a call never reads unmapped memory.
    g_keep_mappings = true;
    run_entries(DLL_PROCESS_DETACH);
    g_segment.store(private_segment(), std::memory_order_release);
    if (g_mapping.segment)
        for (size_t i = 0; i < g_watcher_count; ++i)
            if (g_watchers[i].leaving)
                g_watchers[i].leaving(*g_mapping.segment);
    if (g_mapping.fd >= 0)
        close(g_mapping.fd);
    g_mapping = {};
    forget_bindings();
}

void* module_handle(const void* address) {
    Dl_info info{};
    dladdr(address, &info);
    return info.dli_fbase;
}

} // namespace

const std::string& attached_dir() {
    return attached_dir_storage();
}
bool segment_is_shared() {
    return g_mapping.segment != nullptr;
}
int segment_fd() {
    return g_mapping.fd;
}
bool mappings_kept() {
    return g_keep_mappings.load(std::memory_order_relaxed);
}

bool host_reattach(const char* dir) {
    std::lock_guard guard(g_mutex);
    detach_all();
    const bool booted = attach_to(dir);
    run_entries(DLL_PROCESS_ATTACH);
    return booted;
}

void attach_watch(attach_watcher watcher) {
    std::lock_guard guard(g_mutex);
    if (g_watcher_count == kMaxWatchers)
        return;
    g_watchers[g_watcher_count++] = watcher;
    if (handset_segment* seg = segment(); seg && watcher.attached)
        watcher.attached(*seg);
}

} // namespace zel

extern "C" void core_module_attach(core_module_entry entry, const void* address, char* slots,
                                   char* slots_end) {
    using namespace zel;
    std::lock_guard guard(g_mutex);
    if (!segment())
        attach_to(handset_dir_from_env());
    void* handle = module_handle(address);
    if (g_module_count < kMaxModules)
        g_modules[g_module_count++] = {entry, handle, slots, slots_end};
    entry(handle, DLL_PROCESS_ATTACH, nullptr);
}

// The detach at unload or exit runs the module's entry but leaves the
// mappings in place: the driver's tasks (the re-base task, the time event
// thread) may still be running in this process, and the platform would
// have stopped them first. The mappings go with the process.
extern "C" void core_module_detach(core_module_entry entry) {
    using namespace zel;
    std::lock_guard guard(g_mutex);
    g_keep_mappings = true;
    for (size_t i = 0; i < g_module_count; ++i) {
        if (g_modules[i].entry != entry)
            continue;
        entry(g_modules[i].handle, DLL_PROCESS_DETACH, nullptr);
        g_modules[i] = g_modules[--g_module_count];
        return;
    }
}

// The shared section is the segment's time_section.
static_assert(CORE_SHARED_SECTION_SIZE == zel::kTimeSectionSize);

extern "C" void* core_shared_section(void) {
    return zel::segment()->time_section;
}

extern "C" void core_disable_thread_calls(void*) {
    // The host loader sends no thread notifications to begin with.
}
