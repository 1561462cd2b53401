// Finding time_tod_set_apps_bases. The extension is loaded by the library
// (or by a test beside the library's objects), so the function it must call
// lives in the process that loaded it, in one of two places:
//  1. the module that called time_tod_set_apps_bases_reg_event: the device
//     manager loads the driver as DIR/lib/zel_time.dll, privately, so only a
//     lookup in that very module finds it;
//  2. the process's global symbols: a program linked with libzel_time.so,
//     or one that links the library's objects and exports its symbols.
// The first is asked first, so that a process with two copies of the
// library hands the pairs to the copy that registered.
#include "extension.h"

#include <dlfcn.h>

namespace zel::peer {

set_apps_bases_fn find_set_apps_bases(void* caller) {
    Dl_info info{};
    if (caller && dladdr(caller, &info) && info.dli_fname && *info.dli_fname) {
        // The reference taken here is kept: the module stays while the
        // extension's thread may call into it.
        if (void* module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD))
            if (void* f = dlsym(module, "time_tod_set_apps_bases"))
                return reinterpret_cast<set_apps_bases_fn>(f);
    }
    return reinterpret_cast<set_apps_bases_fn>(dlsym(RTLD_DEFAULT, "time_tod_set_apps_bases"));
}

} // namespace zel::peer
