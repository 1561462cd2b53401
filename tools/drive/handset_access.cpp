#include "handset_access.h"

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/printable_text.h"

#include <sys/stat.h>

namespace zel::drive {

void require_running(const zel::dir_handle& dir) {
    if (zel::handset_running(dir))
        return;
    // A directory that cannot be trusted is not looked into: say why, rather
    // than that nothing runs there (a board may well run). Its path is
    // looked at only to tell which.
    struct stat st {};
    if (!dir && stat(dir.path().c_str(), &st) == 0)
        fail(zel::printable_text(dir.refusal()));
    fail("no handset runs in " + zel::printable_text(dir.path()), failure_kind::not_running);
}

std::string board_ask(const zel::dir_handle& dir, const std::string& request) {
    require_running(dir);
    std::string answer, error;
    if (!zel::board_request(dir, request, answer, error))
        fail(error);
    return answer;
}

bool halt(const std::string& dir) {
    return halt_showing_waits(dir, {});
}

bool halt_showing_waits(const std::string& dir,
                        const std::function<void(const std::string&)>& waiting) {
    std::string error;
    const zel::halt_outcome outcome = zel::handset_stop(dir, error, waiting);
    if (outcome == zel::halt_outcome::refused)
        fail(error);
    return outcome == zel::halt_outcome::halted;
}

} // namespace zel::drive
