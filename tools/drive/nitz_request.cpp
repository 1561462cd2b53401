/*
 * Turns the textual options into one radio layer record and has the board deliver it. The options
 * are parsed before the handset is looked at, so malformed text is reported even where no handset
 * runs. Then the time service check must pass, and the board's reply gives the count of receivers.
 */
#include "nitz_request.h"

#include "date_text.h"
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/radio_protocol.h"
#include "handset_access.h"
#include "platform/radio_link.h"
#include "time_service.h"

#include <cstdlib>
#include <cstring>

namespace zel::drive {

namespace {

// An empty reason after a refusal is taken to mean that the number parsed but lies outside
// int32_t, as 2147483648 does.
int32_t minutes(const std::string& text, const char* what) {
    int64_t v;
    std::string why;
    if (!zel::parse_i64(text, v, why) || v < INT32_MIN || v > INT32_MAX)
        fail(std::string(what) + ": " +
                 (why.empty() ? "\"" + zel::printable_text(text) + "\" does not fit 32 bits" : why),
             failure_kind::argument);
    return static_cast<int32_t>(v);
}

// The record as the radio layer delivers it; the valid bits follow from the
// elements given. The date goes in as written: the clock refuses one that
// does not exist.
ril_nitz_record make_record(const nitz_args& a) {
    ril_nitz_record r{};
    r.size = sizeof r;
    if (!a.time.empty()) {
        jul_date d;
        std::string why;
        if (!parse_date_time(a.time, d, why))
            fail("--time: " + why, failure_kind::argument);
        // Laid out as a SYSTEMTIME: the third word (day of week) and the last (milliseconds) are
        // sent as 0.
        const uint16_t fields[8] = {d.year, d.month, 0, d.day, d.hour, d.minute, d.second, 0};
        std::memcpy(r.time, fields, sizeof fields);
        r.valid |= RIL_NITZ_TIME;
    }
    if (!a.tz_offset.empty()) {
        r.time_zone_offset = minutes(a.tz_offset, "--tz-offset");
        r.valid |= RIL_NITZ_TIME_ZONE;
    }
    if (!a.dst_offset.empty()) {
        r.daylight_offset = minutes(a.dst_offset, "--dst-offset");
        r.valid |= RIL_NITZ_DAYLIGHT;
    }
    return r;
}

} // namespace

int nitz_deliver(const zel::dir_handle& dir, const nitz_args& a, zel::handset_status* status) {
    const ril_nitz_record record = make_record(a);
    // The status is handed out before the request goes to the board, so the caller has it even if
    // that fails.
    const zel::handset_status st = require_time_service(dir, "receives network time");
    if (status)
        *status = st;
    return std::atoi(board_ask(dir, zel::nitz_request(record)).c_str());
}

} // namespace zel::drive
