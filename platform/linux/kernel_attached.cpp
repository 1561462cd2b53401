#include "kernel_attached.h"

#include "attach.h"
#include "emu/plumbing/handset_log.h"
#include "registry_process.h"

namespace zel {

namespace {

void log_attached(const char* who, const std::string& text) {
    handset_log(attached_dir(), who, text);
}

} // namespace

kernel_context attached_kernel() {
    return {*segment(), log_attached, with_attached_hive, segment_is_shared()};
}

} // namespace zel
