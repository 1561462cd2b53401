#include "utc_text.h"

#include <cstdio>
#include <ctime>

namespace zel {

std::string utc_text(int64_t unix_ms) {
    // Floor division, so that a moment before 1970 keeps its milliseconds
    // within the second before it.
    int64_t secs = unix_ms / 1000;
    int64_t ms = unix_ms % 1000;
    if (ms < 0) {
        ms += 1000;
        --secs;
    }
    const time_t t = static_cast<time_t>(secs);
    tm utc{};
    gmtime_r(&t, &utc); // any int64 count of ms is within the years an int holds
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                  static_cast<long long>(utc.tm_year) + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

std::string utc_text_now() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return utc_text(static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
}

} // namespace zel
