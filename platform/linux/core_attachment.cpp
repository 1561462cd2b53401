// core_attachment: the process's attachment (attach.cpp) as the plumbing's
// attach_state.h tells it, with the reason zeltime gives.
#include "emu/plumbing/attach_state.h"
#include "platform/core.h"

#include <cstring>

extern "C" uint32_t core_attachment(char* why, uint32_t size) {
    const zel::attach_report a = zel::attach_state_now();
    if (a.state == zel::attach_state::attached)
        return 1;
    const std::string text = a.state == zel::attach_state::not_loaded
                                 ? std::string("the time service library has not attached")
                                 : a.why;
    if (why && size > 0) {
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(why, text.data(), n);
        why[n] = '\0';
    }
    return 0;
}
