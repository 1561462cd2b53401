#include "peer.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/segment_map.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace zel::peer {

namespace {

std::string find_dir() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&find_dir), &info) && info.dli_fname) {
        const std::string path = info.dli_fname;
        const size_t slash = path.rfind('/');
        const std::string lib = std::string("/") + kLibDir;
        if (slash != std::string::npos && slash >= lib.size() &&
            path.compare(slash - lib.size(), lib.size(), lib) == 0)
            return path.substr(0, slash - lib.size());
    }
    return handset_dir_from_env();
}

} // namespace

// Kept in a plain buffer: nothing to destroy at exit while the extension's
// thread may still ask, and nothing left over when a module is unloaded.
std::string handset_dir() {
    static char dir[PATH_MAX];
    static std::once_flag once;
    std::call_once(once, [] { snprintf(dir, sizeof dir, "%s", find_dir().c_str()); });
    return dir;
}

handset_segment* segment() {
    static std::atomic<handset_segment*> mapped{nullptr};
    static std::mutex mutex;
    if (handset_segment* s = mapped.load(std::memory_order_acquire))
        return s;
    std::lock_guard guard(mutex);
    if (!mapped.load()) {
        segment_mapping m = segment_map(handset_dir());
        mapped.store(m.segment, std::memory_order_release); // the mapping is never undone
    }
    return mapped.load();
}

} // namespace zel::peer
