/*
 * Builds a kernel context from the process's current attachment on each call.
 */
#include "kernel_attached.h"

#include "attach.h"
#include "registry_process.h"

namespace zel {

kernel_context attached_kernel() {
    return {*segment(), attached_dir(), with_attached_hive, segment_is_shared()};
}

} // namespace zel
