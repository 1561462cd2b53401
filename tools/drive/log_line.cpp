/*
 * Takes a log line apart from both ends: the stamp by its fixed width, the handset's moment after
 * the last mark, then the writer up to the first colon and space in what remains.
 */
#include "log_line.h"

#include "emu/plumbing/handset_log.h"

namespace zel::drive {

bool log_line_stamped(const std::string& raw) {
    return raw.size() >= 24 && raw[4] == '-' && raw[10] == 'T' && raw[23] == 'Z';
}

bool log_line_parse(const std::string& raw, log_line& out) {
    if (!log_line_stamped(raw))
        return false;
    out = {};
    out.host = raw.substr(0, 24);
    // A bare stamp is 24 characters long, where substr(25) would throw; it yields empty text
    // instead.
    std::string rest = raw.size() > 25 ? raw.substr(25) : std::string();
    const size_t mark = rest.rfind(zel::kLogFieldsMark);
    if (mark != std::string::npos) {
        zel::handset_moment m;
        // A tail that does not parse as a moment stays in the text.
        if (zel::handset_moment_parse(rest.substr(mark + 1), m)) {
            out.handset = m;
            rest.resize(mark);
        }
    }
    // "who: text"; a name never holds ": " (the programs name themselves).
    const size_t colon = rest.find(": ");
    if (colon == std::string::npos) {
        out.text = std::move(rest);
        return true;
    }
    out.who = rest.substr(0, colon);
    out.text = rest.substr(colon + 2);
    return true;
}

bool log_line_is_boot(const log_line& line) {
    return line.who == "boot" && line.text.compare(0, 3, "-- ") == 0;
}

} // namespace zel::drive
