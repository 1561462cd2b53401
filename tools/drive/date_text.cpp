#include "date_text.h"

#include "emu/plumbing/printable_text.h"
#include "moment_text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace zel::drive {

namespace {

// One field of decimal digits at text[pos], up to 65,535; advances pos.
// Returns false with the reason in `error`.
bool take_field(std::string_view text, size_t& pos, const char* name, uint16_t& field,
                std::string& error) {
    size_t end = pos;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == pos) {
        error = std::string("expected digits for the ") + name;
        return false;
    }
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end || value > 0xFFFFu) {
        error = std::string("the ") + name + " does not fit 16 bits (0 to 65535)";
        return false;
    }
    field = static_cast<uint16_t>(value);
    pos = end;
    return true;
}

bool take_separator(std::string_view text, size_t& pos, std::string_view accepted,
                    const char* after, std::string& error) {
    if (pos < text.size() && accepted.find(text[pos]) != std::string_view::npos) {
        ++pos;
        return true;
    }
    error = std::string("expected '") + accepted[0] + "' after the " + after;
    return false;
}

} // namespace

bool parse_date_time(const std::string& text, jul_date& date, std::string& error) {
    jul_date d{};
    size_t pos = 0;
    bool ok = take_field(text, pos, "year", d.year, error) &&
              take_separator(text, pos, "-", "year", error) &&
              take_field(text, pos, "month", d.month, error) &&
              take_separator(text, pos, "-", "month", error) &&
              take_field(text, pos, "day", d.day, error) &&
              take_separator(text, pos, " T", "day", error) &&
              take_field(text, pos, "hour", d.hour, error) &&
              take_separator(text, pos, ":", "hour", error) &&
              take_field(text, pos, "minute", d.minute, error) &&
              take_separator(text, pos, ":", "minute", error) &&
              take_field(text, pos, "second", d.second, error);
    if (ok && pos != text.size()) {
        error = "unexpected text after the seconds";
        ok = false;
    }
    if (ok) {
        date = d;
        return true;
    }
    // Not the plain form: a moment with an offset or a fraction, as the
    // commands print it, is its date and time in UTC.
    int64_t unix_ms = 0;
    if (!read_moment(text, unix_ms, error))
        return false;
    const time_t secs = static_cast<time_t>((unix_ms - ((unix_ms % 1000) + 1000) % 1000) / 1000);
    tm t{};
    if (!gmtime_r(&secs, &t) || t.tm_year + 1900 < 0 || t.tm_year + 1900 > 0xFFFF) {
        error = "'" + zel::printable_text(text) + "' has no year of 16 bits";
        return false;
    }
    date = jul_date{};
    date.year = static_cast<uint16_t>(t.tm_year + 1900);
    date.month = static_cast<uint16_t>(t.tm_mon + 1);
    date.day = static_cast<uint16_t>(t.tm_mday);
    date.hour = static_cast<uint16_t>(t.tm_hour);
    date.minute = static_cast<uint16_t>(t.tm_min);
    date.second = static_cast<uint16_t>(t.tm_sec);
    return true;
}

std::string format_date_time(const jul_date& d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{d.year},
                  unsigned{d.month}, unsigned{d.day}, unsigned{d.hour}, unsigned{d.minute},
                  unsigned{d.second});
    return buf;
}

std::string format_rfc3339(const jul_date& d) {
    std::string text = format_date_time(d);
    text[10] = 'T';
    return text + "Z";
}

std::string date_rfc3339(const std::string& text) {
    jul_date d{};
    std::string why;
    return parse_date_time(text, d, why) ? format_rfc3339(d) : zel::printable_text(text);
}

std::string_view weekday_name(uint16_t day_of_week) {
    static constexpr std::array<std::string_view, 7> names = {
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return day_of_week < names.size() ? names[day_of_week] : std::string_view();
}

} // namespace zel::drive
