// The kernel I/O control on the host: the emulated kernel serves the one
// code the time service sends, IOCTL_TIME_NOTICE; every other code fails.
#include "attach.h"
#include "emu/kernel/notice_journal.h"
#include "platform/core.h"

extern "C" int core_kernel_io_control(uint32_t code, const void* in, uint32_t in_size, void*,
                                      uint32_t, uint32_t* returned) {
    if (returned)
        *returned = 0;
    if (code != zel::kIoctlTimeNotice)
        return 0;
    return zel::kernel_time_notice(*zel::segment(), in, in_size);
}
