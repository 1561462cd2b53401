/*
 * Reads dates by matching a pattern, checking the fields against the calendar and counting
 * milliseconds since 1970. read_moment takes full dates with a time and reports failure through
 * its result; parse_moment tries it first, then the log's looser forms, and throws when none fits.
 */
#include "moment_text.h"

#include "emu/plumbing/printable_text.h"
#include "failure.h"

#include <chrono>
#include <ctime>
#include <regex>

namespace zel::drive {

namespace {

constexpr const char* kForms =
    " (RFC 3339, 2026-12-23T11:49:37.734Z, or \"YYYY-MM-DD HH:MM:SS\" in UTC)";
constexpr const char* kLogForms =
    " (RFC 3339, 2026-12-23T11:49:37.734Z; \"YYYY-MM-DD HH:MM:SS\" or YYYY-MM-DD in UTC; now, "
    "today, yesterday; or \"N s|min|h|d ago\")";

constexpr int64_t kDayMs = 86400000;

std::string refusal(const std::string& text, const std::string& why, const char* forms) {
    return "'" + zel::printable_text(text) + "' " + why + forms;
}

// Seconds since 1970 of a date and time of the Gregorian calendar in UTC;
// false for one that does not exist (day 30 of February, hour 24).
bool calendar_secs(int year, int month, int day, int hour, int minute, int second, int64_t& secs) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm normalises its argument in place, so the requested fields are copied first for the
    // comparison. Second 60 also comes back changed, so a leap second is refused.
    const tm asked = t;
    secs = timegm(&t);
    // timegm carries fields past their range (day 30 of February is the
    // 2nd of March); a date that does not exist comes back changed.
    return t.tm_year == asked.tm_year && t.tm_mon == asked.tm_mon && t.tm_mday == asked.tm_mday &&
           t.tm_hour == asked.tm_hour && t.tm_min == asked.tm_min && t.tm_sec == asked.tm_sec;
}

// "N unit ago" in milliseconds; false when the text is not of that form.
bool time_ago(const std::string& text, int64_t& ms) {
    static const std::regex form(
        R"(^(\d{1,9}) ?(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hour|hours|d|day|days) ago$)");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        return false;
    const std::string unit = m[2].str();
    // The pattern admits only listed units, so the first letter settles the size: "5 min ago"
    // gives 5 * 60000 = 300000.
    const int64_t each = unit[0] == 's'   ? 1000
                         : unit[0] == 'm' ? 60000
                         : unit[0] == 'h' ? 3600000
                                          : kDayMs;
    // Nine digits at most keep the product in range: 999999999 days is about 8.6 * 10^16 ms, well
    // within 64 bits.
    ms = std::stoll(m[1].str()) * each;
    return true;
}

int64_t midnight_before(int64_t unix_ms) {
    // Integer division truncates toward zero, so negative times are shifted to round down: -1
    // gives day -1, and -86400000, itself a midnight, also gives day -1 and stays put.
    const int64_t days = unix_ms >= 0 ? unix_ms / kDayMs : (unix_ms - kDayMs + 1) / kDayMs;
    return days * kDayMs;
}

} // namespace

bool read_moment(const std::string& text, int64_t& unix_ms, std::string& why) {
    static const std::regex form(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|([+-])(\d{2}):(\d{2}))?$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) {
        why = refusal(text, "is not a moment", kForms);
        return false;
    }
    // The pattern limits these groups to four digits or fewer, so stoi can neither fail nor
    // overflow; it must not be used on an optional group that did not match.
    auto field = [&](int i) { return std::stoi(m[i].str()); };
    int64_t secs = 0;
    if (!calendar_secs(field(1), field(2), field(3), field(4), field(5), field(6), secs)) {
        why = refusal(text, "is no date and time of the calendar", kForms);
        return false;
    }
    int64_t ms = 0;
    // The fraction is padded, then cut to three digits before conversion: ".7" becomes 700 and
    // ".73456" becomes 734. Cutting first also keeps a very long fraction from overflowing stoi.
    if (m[7].matched)
        ms = std::stoi((m[7].str().substr(1) + "00").substr(0, 3));
    int64_t offset_minutes = 0;
    // Group 9 is the sign, matched only for a numeric offset; with Z or no zone at all the offset
    // stays 0.
    if (m[9].matched) {
        if (field(10) > 23 || field(11) > 59) {
            why = refusal(text, "has no such offset from UTC", kForms);
            return false;
        }
        offset_minutes = (field(10) * 60 + field(11)) * (m[9].str() == "-" ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 12:49:37+01:00 has 60 minutes taken off and becomes
    // 11:49:37.
    unix_ms = (secs - offset_minutes * 60) * 1000 + ms;
    return true;
}

int64_t parse_moment(const std::string& text, int64_t now_ms) {
    int64_t ms = 0;
    std::string why;
    // A refusal here is not final: its reason is dropped and the other forms are tried, so a later
    // failure lists the log's forms instead.
    if (read_moment(text, ms, why))
        return ms;
    if (text == "now")
        return now_ms;
    if (text == "today")
        return midnight_before(now_ms);
    // Days in this count are all 86400000 ms long, so one subtraction lands on the previous UTC
    // midnight.
    if (text == "yesterday")
        return midnight_before(now_ms) - kDayMs;
    if (time_ago(text, ms))
        return now_ms - ms;
    static const std::regex date_alone(R"(^(\d{4})-(\d{2})-(\d{2})$)");
    std::smatch m;
    if (std::regex_match(text, m, date_alone)) {
        int64_t secs = 0;
        if (!calendar_secs(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()), 0,
                           0, 0, secs))
            fail(refusal(text, "is no date of the calendar", kLogForms), failure_kind::argument);
        return secs * 1000;
    }
    // fail does not return, so this path needs no value.
    fail(refusal(text, "is not a moment", kLogForms), failure_kind::argument);
}

int64_t parse_moment(const std::string& text) {
    using namespace std::chrono;
    return parse_moment(
        text, duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace zel::drive
