/*
 * Turns one journal entry into a line of text or a JSON object. Both forms give the same index,
 * arrival time and arrival count, then branch on notice_kind_of, which settles whether the words
 * are printed as a tick and stamp, as settings, or just as a raw kind and size.
 */
#include "notice_journal_read.h"

#include "zel_time.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zel {

std::string stamp_date_text(uint64_t stamp) {
    // Dropping the low 16 bits leaves units of 1.25 ms, 800 to the second. A remainder of 100
    // prints as .125 and the largest, 799, as .998, because the division truncates.
    const uint64_t periods = stamp >> 16;
    jul_date d;
    time_jul_from_secs(static_cast<uint32_t>(periods / 800), &d);
    char buf[48];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", d.year, d.month, d.day, d.hour,
             d.minute, d.second, static_cast<unsigned>(periods % 800 * 5 / 4));
    return buf;
}

namespace {

std::string arrival_text(const notice_entry& e) {
    const time_t secs = static_cast<time_t>(e.arrived_utc_ns / 1'000'000'000);
    tm utc;
    gmtime_r(&secs, &utc);
    char buf[40];
    strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    char ms[8];
    // Cut rather than rounded, like the seconds above, so 999.9 ms prints as .999 and never needs
    // a carry.
    snprintf(ms, sizeof ms, ".%03dZ", static_cast<int>(e.arrived_utc_ns / 1'000'000 % 1000));
    return std::string(buf) + ms;
}

} // namespace

std::string notice_text(const notice_entry& e) {
    char buf[160];
    if (notice_kind_of(e) == notice_kind::bases)
        snprintf(buf, sizeof buf, "bases tick %u stamp 0x%016" PRIx64 " (%s)", e.words[1],
                 notice_stamp(e), stamp_date_text(notice_stamp(e)).c_str());
    else if (notice_kind_of(e) == notice_kind::settings)
        snprintf(buf, sizeof buf, "settings use_gsm_network_time %u apps_to_modem_time_offset %u",
                 e.words[1], e.words[2]);
    else
        snprintf(buf, sizeof buf, "unknown kind %u, %u bytes", e.words[0], e.size);
    return "#" + std::to_string(e.index) + " " + arrival_text(e) + " count " +
           std::to_string(e.arrived_count) + " " + buf;
}

std::string notice_json(const notice_entry& e) {
    char buf[256];
    // The object is left open here: each branch below must supply the leading comma and the
    // closing brace.
    std::string head = "{\"index\":" + std::to_string(e.index) + ",\"arrived\":\"" +
                       arrival_text(e) + "\",\"arrived_count\":" + std::to_string(e.arrived_count);
    if (notice_kind_of(e) == notice_kind::bases)
        snprintf(buf, sizeof buf,
                 ",\"kind\":\"bases\",\"tick\":%u,\"stamp\":\"0x%016" PRIx64 "\",\"date\":\"%s\"}",
                 e.words[1], notice_stamp(e), stamp_date_text(notice_stamp(e)).c_str());
    else if (notice_kind_of(e) == notice_kind::settings)
        snprintf(buf, sizeof buf,
                 ",\"kind\":\"settings\",\"use_gsm_network_time\":%u,"
                 "\"apps_to_modem_time_offset\":%u}",
                 e.words[1], e.words[2]);
    else
        snprintf(buf, sizeof buf, ",\"kind\":%u,\"size\":%u}", e.words[0], e.size);
    return head + buf;
}

} // namespace zel
