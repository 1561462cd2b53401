#include "kernel_attached.h"

#include "attach.h"
#include "emu/plumbing/handset_log.h"
#include "registry_process.h"

namespace zel {

namespace {

bool log_attached(const char* who, const std::string& text, std::string& why) {
    return handset_log_written(attached_dir(), who, text, why);
}

} // namespace

kernel_context attached_kernel() {
    return {*segment(), log_attached, with_attached_hive, segment_is_shared(), attached_dir()};
}

} // namespace zel
