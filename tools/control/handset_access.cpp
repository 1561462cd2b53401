#include "handset_access.h"

#include "handset_control.h"
#include "printable_text.h"

namespace zeltime {

void require_running(const std::string& dir) {
    if (!zel::handset_running(dir))
        fail("no handset runs in " + zel::printable_text(dir), failure_kind::not_running);
}

std::string board_ask(const std::string& dir, const std::string& request) {
    require_running(dir);
    std::string answer, error;
    if (!zel::board_request(dir, request, answer, error))
        fail(error);
    return answer;
}

} // namespace zeltime
