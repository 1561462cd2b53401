#include "moment_text.h"

#include "emu/plumbing/printable_text.h"
#include "failure.h"

#include <ctime>
#include <regex>

namespace zel::drive {

namespace {

[[noreturn]] void refuse(const std::string& text, const std::string& why) {
    fail("'" + zel::printable_text(text) + "' " + why +
             " (RFC 3339, 2026-12-23T11:49:37.734Z, or \"YYYY-MM-DD HH:MM:SS\" in UTC)",
         failure_kind::argument);
}

} // namespace

int64_t parse_moment(const std::string& text) {
    static const std::regex form(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|([+-])(\d{2}):(\d{2}))?$)");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        refuse(text, "is not a moment");
    auto field = [&](int i) { return std::stoi(m[i].str()); };
    tm t{};
    t.tm_year = field(1) - 1900;
    t.tm_mon = field(2) - 1;
    t.tm_mday = field(3);
    t.tm_hour = field(4);
    t.tm_min = field(5);
    t.tm_sec = field(6);
    const tm asked = t;
    const int64_t secs = timegm(&t);
    // timegm carries fields past their range (day 30 of February is the
    // 2nd of March); a date that does not exist comes back changed.
    if (t.tm_year != asked.tm_year || t.tm_mon != asked.tm_mon || t.tm_mday != asked.tm_mday ||
        t.tm_hour != asked.tm_hour || t.tm_min != asked.tm_min || t.tm_sec != asked.tm_sec)
        refuse(text, "is no date and time of the calendar");
    int64_t ms = 0;
    if (m[7].matched) {
        const std::string digits = (m[7].str().substr(1) + "00").substr(0, 3);
        ms = std::stoi(digits);
    }
    int64_t offset_minutes = 0;
    if (m[9].matched) {
        if (field(10) > 23 || field(11) > 59)
            refuse(text, "has no such offset from UTC");
        offset_minutes = (field(10) * 60 + field(11)) * (m[9].str() == "-" ? -1 : 1);
    }
    return (secs - offset_minutes * 60) * 1000 + ms;
}

} // namespace zel::drive
