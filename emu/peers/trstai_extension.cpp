// trstai_extension.dll: the modem's time service on the application side.
// Registration starts a thread that hands every base pair the modem sends
// to time_tod_set_apps_bases; requests and user time are one message each,
// answered by the modem within kModemTimeoutMs or given up.
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_protocol.h"
#include "extension.h"
#include "peer.h"
#include "platform/modem_link.h"

#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace {

// The thread runs the module's code for the life of the process, so the
// module must never be unloaded under it.
void pin_this_module() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pin_this_module), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void tell_modem(const std::string& message) {
    std::string answer, error;
    zel::channel_request(zel::peer::handset_dir(), zel::kModemSocket, message, answer, error,
                         zel::kModemTimeoutMs);
}

} // namespace

// Once per process; later calls find the thread running.
ZEL_PEER __attribute__((noinline)) void time_tod_set_apps_bases_reg_event(void) {
    void* caller = __builtin_return_address(0);
    static std::once_flag once;
    std::call_once(once, [caller] {
        pin_this_module();
        zel::peer::extension_start(zel::peer::find_set_apps_bases(caller));
    });
}

// The modem sends its pair to this process's registered thread; a process
// that has not registered asks in vain (the modem still counts the request).
ZEL_PEER void time_tod_request_apps_bases(void) {
    tell_modem("request");
}

ZEL_PEER void time_remote_set_user_time_external(const time_stamp* stamp) {
    if (stamp)
        tell_modem(zel::user_time_message(uint64_t{stamp->high} << 32 | stamp->low));
}

static_assert(std::is_same_v<decltype(&time_tod_set_apps_bases_reg_event), ext_reg_event_fn>);
static_assert(std::is_same_v<decltype(&time_tod_request_apps_bases), ext_request_apps_bases_fn>);
static_assert(std::is_same_v<decltype(&time_remote_set_user_time_external), ext_set_user_time_fn>);
