// Whether this process is attached to its handset, as the platform tells
// it: a process on a private zero record answers every time call with
// zeros, and this is how a program learns why.
#include "host.h"
#include "platform/core.h"

extern "C" ZEL_API uint32_t zel_time_attached(char* why, uint32_t size) {
    return core_attachment(why, size);
}
