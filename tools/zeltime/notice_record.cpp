/*
 * Turns journal entries into records for printing. The fields common to all entries come first,
 * then notice_kind_of picks which of the entry's words are shown and under which names.
 */
#include "notice_record.h"

#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/utc_text.h"
#include "emu/view/notice_journal_view.h"

namespace zeltime {

namespace {

// Floor division: an arrival before 1970 (only a scribbled journal has
// one) keeps its place in time.
int64_t unix_ms(int64_t unix_ns) {
    // Division alone rounds towards zero: -1 ns would give 0 ms, and the negative remainder takes
    // it to -1. An exact -1'000'000 ns has remainder 0 and stays at -1.
    return unix_ns / 1'000'000 - (unix_ns % 1'000'000 < 0 ? 1 : 0);
}

} // namespace

record notice_record(const zel::notice_entry& e) {
    record r;
    r["index"] = e.index;
    // The arrival is held in nanoseconds and is converted first; the handset's time below is
    // already in milliseconds.
    r["arrived"] = zel::utc_text(unix_ms(e.arrived_utc_ns));
    r["arrived_count"] = e.arrived_count;
    r["arrived_handset"] = zel::utc_text(e.arrived_tod_ms);
    switch (zel::notice_kind_of(e)) {
    case zel::notice_kind::bases:
        r["kind"] = "bases";
        r["tick"] = e.words[1];
        r["stamp"] = stamp_hex(zel::notice_stamp(e));
        r["time"] = zel::stamp_utc_text(zel::notice_stamp(e));
        break;
    case zel::notice_kind::settings:
        r["kind"] = "settings";
        r["use_gsm_network_time"] = e.words[1];
        r["apps_to_modem_time_offset"] = e.words[2];
        break;
    case zel::notice_kind::unknown:
        r["kind"] = "unknown";
        r["code"] = e.words[0];
        r["size"] = e.size;
        break;
    }
    return r;
}

record lost_record(uint64_t notices) {
    return {{"kind", "lost"}, {"notices", notices}};
}

record refused_record(uint64_t records) {
    return {{"kind", "refused"}, {"records", records}};
}

} // namespace zeltime
