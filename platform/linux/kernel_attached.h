// The emulated kernel as this process's library reaches it: the segment it
// attached to, that handset's directory and the process's own connection to
// its hive. The kernel's handlers run in the calling process, as a system
// call would.
#ifndef ZEL_PLATFORM_LINUX_KERNEL_ATTACHED_H
#define ZEL_PLATFORM_LINUX_KERNEL_ATTACHED_H

#include "emu/kernel/kernel_context.h"

namespace zel {

kernel_context attached_kernel();

} // namespace zel

#endif
