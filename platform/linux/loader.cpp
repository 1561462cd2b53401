// Library loading on the host. The modules of a handset are ELF shared
// objects with the platform's file names (smem.dll, ...) in DIR/lib, DIR
// the handset this process attached to; they are opened with every
// reference resolved at once (RTLD_NOW) and kept to themselves
// (RTLD_LOCAL). A handle is an index into this process's table, plus 1.
// Names find their file without regard to case, as on the platform.
#include "attach.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_log.h"
#include "loader_name.h"
#include "platform/core_loader.h"

#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMaxModules = 64;

struct module_entry {
    void* dl;      // 0: free
    uint32_t uses; // one dlopen reference each
};

std::mutex g_mutex;
module_entry g_modules[kMaxModules]; // guarded by g_mutex

void log_loader(const std::string& text) {
    zel::handset_log(zel::attached_dir(), "loader", text);
}

// File names compare without regard to the case of ASCII letters, as on
// the platform's file system: the file itself when it exists, else one of
// the directory whose name differs only in case.
std::string file_in(const std::string& lib, const std::string& file) {
    if (access((lib + "/" + file).c_str(), F_OK) == 0)
        return file;
    std::string found = file;
    if (DIR* d = opendir(lib.c_str())) {
        while (dirent* e = readdir(d))
            if (strcasecmp(e->d_name, file.c_str()) == 0) {
                found = e->d_name;
                break;
            }
        closedir(d);
    }
    return found;
}

void* module_of(uint32_t handle) {
    std::lock_guard guard(g_mutex);
    return handle >= 1 && handle <= kMaxModules ? g_modules[handle - 1].dl : nullptr;
}

// A table entry for a module just opened: its own entry when it was open
// already (the dlopen reference joins its uses), else a free one.
uint32_t enter(void* dl) {
    std::lock_guard guard(g_mutex);
    uint32_t free_index = kMaxModules;
    for (uint32_t i = 0; i < kMaxModules; ++i) {
        if (g_modules[i].dl == dl) {
            ++g_modules[i].uses;
            return i + 1;
        }
        if (!g_modules[i].dl && free_index == kMaxModules)
            free_index = i;
    }
    if (free_index == kMaxModules)
        return 0;
    g_modules[free_index] = {dl, 1};
    return free_index + 1;
}

} // namespace

extern "C" core_module core_load_library(const char16_t* name) {
    std::string file, why;
    if (!zel::loader_file_name(name, file, why)) {
        log_loader("refused \"" + zel::loader_printable(name) + "\": " + why);
        return 0;
    }
    const std::string lib = zel::handset_path(zel::attached_dir(), zel::kLibDir);
    const std::string found = file_in(lib, file);
    if (!zel::handset_module_trusted(zel::attached_dir(), found, why)) {
        log_loader("refused " + file + ": " + why);
        return 0;
    }
    const std::string path = lib + "/" + found;
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* error = dlerror();
        log_loader("cannot load " + file + ": " + (error ? error : "no reason given"));
        return 0;
    }
    const uint32_t handle = enter(dl);
    if (handle == 0) {
        dlclose(dl);
        log_loader("cannot load " + file + ": " + std::to_string(kMaxModules) +
                   " modules are loaded already");
    }
    return handle;
}

// Only the module's own entry points: dlsym also finds what the modules it
// uses define, which the platform's resolution does not.
extern "C" core_proc core_get_proc_address(core_module module, const char16_t* name) {
    void* dl = module_of(module);
    std::string symbol;
    for (const char16_t* p = name; dl && p && *p; ++p) {
        if (*p < 0x21 || *p > 0x7E)
            return nullptr;
        symbol.push_back(static_cast<char>(*p));
    }
    if (!dl || symbol.empty())
        return nullptr;
    void* entry = dlsym(dl, symbol.c_str());
    link_map* map = nullptr;
    Dl_info info{};
    if (!entry || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !dladdr(entry, &info) ||
        !info.dli_fname || std::strcmp(info.dli_fname, map->l_name) != 0)
        return nullptr;
    return reinterpret_cast<core_proc>(entry);
}

extern "C" uint32_t core_free_library(core_module module) {
    void* dl = nullptr;
    {
        std::lock_guard guard(g_mutex);
        if (module < 1 || module > kMaxModules || !g_modules[module - 1].dl)
            return 0;
        module_entry& e = g_modules[module - 1];
        dl = e.dl;
        if (--e.uses == 0)
            e.dl = nullptr;
    }
    dlclose(dl);
    return 1;
}
