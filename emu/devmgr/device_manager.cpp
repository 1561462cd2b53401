#include "device_manager.h"

#include "builtin_drivers.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/library_file_name.h"
#include "emu/plumbing/segment_map.h"
#include "emu/process/handset_members.h"
#include "emu/process/member_scaffold.h"
#include "emu/registry/registry_hive.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zel {

namespace {

using init_fn = uint32_t (*)(const char16_t*, const void*);
using open_fn = uint32_t (*)(uint32_t, uint32_t, uint32_t);
using close_fn = int (*)(uint32_t);
using deinit_fn = int (*)(uint32_t);

struct loaded_driver {
    builtin_driver entry;
    void* module = nullptr;
    uint32_t device = 0;
    uint32_t open = 0;
};

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

template <typename F> F entry_point(void* module, const std::string& prefix, const char* name) {
    return reinterpret_cast<F>(dlsym(module, (prefix + "_" + name).c_str()));
}

// Loads the driver and runs its Init and Open. False, with the line it
// logged in `why`, when the driver cannot run: refused, missing, not
// loadable, or its Init failed.
bool load(const std::string& dir, loaded_driver& d, std::string& why) {
    const std::string who = d.entry.key + " (" + d.entry.dll + ")";
    const auto failed = [&](const std::string& line) {
        why = line;
        handset_log(dir, "devmgr", line);
        return false;
    };
    std::string untrusted;
    if (!library_file_name_check(d.entry.dll, untrusted))
        return failed("refused " + who + ": not a plain file name: " + untrusted);
    if (!handset_module_trusted(dir, d.entry.dll, untrusted))
        return failed("refused " + who + ": " + untrusted);
    const std::string path = handset_path(dir, kLibDir) + "/" + d.entry.dll;
    if (access(path.c_str(), R_OK) != 0)
        return failed("skipped " + who + ": not in the library directory");
    d.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!d.module)
        return failed("cannot load " + who + ": " + dlerror());
    auto init = entry_point<init_fn>(d.module, d.entry.prefix, "Init");
    auto open = entry_point<open_fn>(d.module, d.entry.prefix, "Open");
    if (!init) {
        handset_log(dir, "devmgr", who + " has no " + d.entry.prefix + "_Init");
        return true;
    }
    handset_log(dir, "devmgr", "loaded " + who + "; calling " + d.entry.prefix + "_Init");
    const std::u16string context = wide(d.entry.key);
    d.device = init(context.c_str(), nullptr);
    if (d.device == 0) {
        failed(d.entry.prefix + "_Init failed");
        return true; // loaded: its tasks may run, and its Close and Deinit are called at the end
    }
    d.open = open ? open(d.device, 0, 0) : 0;
    handset_log(dir, "devmgr",
                d.entry.prefix + " up: device " + std::to_string(d.device) + ", open " +
                    std::to_string(d.open));
    return true;
}

void unload(const std::string& dir, loaded_driver& d) {
    if (auto close = entry_point<close_fn>(d.module, d.entry.prefix, "Close"); close && d.open)
        close(d.open);
    if (auto deinit = entry_point<deinit_fn>(d.module, d.entry.prefix, "Deinit");
        deinit && d.device)
        deinit(d.device);
    // The driver's tasks run for the life of the process; unloading the
    // module under them would pull their code away, so it stays mapped
    // until the process ends, which it does right after.
    handset_log(dir, "devmgr", "closed " + d.entry.key);
}

// In the handset's segment, for `status` and `boot`.
void record_phase(const segment_mapping& handset, devmgr_phase phase) {
    if (!handset.segment)
        return;
    handset.segment->header.devmgr.pid.store(static_cast<uint32_t>(getpid()));
    handset.segment->header.devmgr.phase.store(phase);
}

// Waits on the boot's channel for `step`; false when the boot gave up.
bool step_begins(int wait_fd, char step) {
    if (wait_fd < 0)
        return true;
    char got = 0;
    ssize_t n;
    while ((n = read(wait_fd, &got, 1)) < 0 && errno == EINTR) {
    }
    return n == 1 && got == step;
}

// The start up to the drivers' loading, each step once the boot's channel
// says so (at once without one): the hive is opened and the built-in drivers
// read; then the process's files are held. Null, with the reason said on the
// ready pipe (none when the boot gave up). The hive is returned to be held
// until the drivers are up: the library's own connection then finds the
// hive's log and its index in place instead of making them anew.
std::unique_ptr<hive> prepare(const std::string& dir, const dir_handle& handle, int ready_fd,
                              int wait_fd, std::vector<builtin_driver>& entries) {
    if (!step_begins(wait_fd, kDevmgrStepRegistry))
        return nullptr;
    std::string error;
    uint32_t code = 0;
    std::unique_ptr<hive> registry = hive::open(dir, code, error);
    if (registry)
        entries = builtin_drivers(*registry);
    if (registry && !step_begins(wait_fd, kDevmgrStepBoard))
        return nullptr;
    if (wait_fd >= 0)
        close(wait_fd);
    // Held for the process's life, so that `status` can tell whether a
    // device manager runs, even after it was killed.
    if (registry && member_files_take(handle, dir, kDeviceManagerMember, error) < 0)
        registry.reset();
    if (!registry)
        member_say(ready_fd, error);
    return registry;
}

} // namespace

int device_manager_run(const std::string& dir, int ready_fd, int wait_fd) {
    const sigset_t stop = member_stop_signals_take();
    // Every module this process loads attaches to this handset.
    setenv(kHandsetEnv, dir.c_str(), 1);

    std::string error;
    const dir_handle handle = handset_dir_open(dir, error);
    if (!handle) {
        member_say(ready_fd, error);
        return 1;
    }
    std::vector<builtin_driver> entries;
    std::unique_ptr<hive> registry = prepare(dir, handle, ready_fd, wait_fd, entries);
    if (!registry)
        return 1;
    segment_mapping handset = segment_map(dir);
    record_phase(handset, devmgr_phase::loading);
    if (!handset_log_written(dir, "devmgr",
                             "started; " + std::to_string(entries.size()) + " built-in drivers",
                             error)) {
        member_say(ready_fd, error);
        unlinkat(handle.fd(), kDevmgrPidFile, 0);
        return 1;
    }
    std::vector<loaded_driver> drivers;
    std::mutex loading;
    bool loaded = false;
    // A halt may come while a driver's Init still runs (the time service's
    // start-up waits for the modem for up to 25 minutes): the process then
    // ends at once, as the platform would at power-off, rather than keep the
    // halt waiting.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stop, &sig);
        std::lock_guard guard(loading);
        if (!loaded) {
            handset_log(dir, "devmgr",
                        std::string("stopped by ") + strsignal(sig) +
                            " during the drivers' start-up");
            unlinkat(handle.fd(), kDevmgrPidFile, 0);
            _exit(0);
        }
        for (auto it = drivers.rbegin(); it != drivers.rend(); ++it)
            unload(dir, *it);
        handset_log(dir, "devmgr", "stopped");
        unlinkat(handle.fd(), kDevmgrPidFile, 0);
        _exit(0); // the drivers' tasks never end; do not run their modules' teardown under them
    });
    // A driver that cannot run fails the boot with its reason: a handset
    // whose time service did not start must not pass for one that runs.
    std::vector<loaded_driver> up;
    std::string failure;
    for (const builtin_driver& e : entries) {
        loaded_driver d{e};
        std::string why;
        if (load(dir, d, why))
            up.push_back(d);
        if (failure.empty())
            failure = why;
    }
    {
        std::lock_guard guard(loading);
        drivers = up;
        loaded = true;
    }
    registry.reset();
    if (!failure.empty()) {
        member_say(ready_fd, failure);
        kill(getpid(), SIGTERM); // the stopper closes the drivers and ends the process
        stopper.join();
    }
    record_phase(handset, devmgr_phase::up);
    member_report_up(ready_fd);
    stopper.join(); // it ends the process
    return 0;
}

} // namespace zel
