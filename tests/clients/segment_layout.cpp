// zel-segment-layout: the place and size of every field of the handset's
// shared segment and of the library's shared record, a line each. Every
// process of a handset maps one segment, so a build for another word size
// must print the same lines (scripts/test-arch compares them).
#include "emu/kernel/event_namespace.h"
#include "emu/kernel/kernel_lock.h"
#include "emu/kernel/kernel_misc.h"
#include "emu/kernel/notice_journal.h"
#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/modem_shared.h"
#include "tod/time_shared.h"

#include <cstddef>
#include <cstdio>

// Expands to a printf expression with no semicolon of its own, so several fields can share one
// statement, joined by commas. The offset is counted from the start of the named record, not of
// the segment, so the place of a nested field is the sum of the offsets on the way to it. The null
// pointer is never followed, since sizeof does not evaluate its operand.
#define FIELD(type, field)                                                                         \
    std::printf("%s.%s %zu %zu\n", #type, #field, offsetof(type, field),                           \
                sizeof(static_cast<type*>(nullptr)->field))
// The alignment is printed beside the size because it can differ between word sizes while the size
// agrees: an 8-byte integer inside a struct is aligned to 4 bytes on 32-bit x86 Linux and to 8 on
// 64-bit.
#define SIZE(type) std::printf("%s %zu align %zu\n", #type, sizeof(type), alignof(type))

#pragma GCC diagnostic ignored "-Winvalid-offsetof" // atomics make some records non-standard-layout

// The lists below are kept by hand, so a field added to a record needs its own entry here. Without
// one, a new field shows just through the record's size or the offsets after it, and not at all
// when it fits into padding. A field of type long or a pointer is what this output brings out: 4
// bytes in a 32-bit Linux build and 8 in a 64-bit one, which may also move the fields behind it.
int main() {
    using namespace zel;
    // The names are stringized as written here, so the using directive above keeps the namespace
    // out of the printed lines.
    SIZE(handset_segment);
    FIELD(handset_segment, clock), FIELD(handset_segment, header), FIELD(handset_segment, lock);
    FIELD(handset_segment, lock_watch), FIELD(handset_segment, time_section);
    FIELD(handset_segment, journal), FIELD(handset_segment, events), FIELD(handset_segment, modem);
    FIELD(handset_segment, kernel_misc);
    SIZE(sleep_clock_page);
    FIELD(sleep_clock_page, published), FIELD(sleep_clock_page, control);
    FIELD(sleep_clock_page, set_offset), FIELD(sleep_clock_page, mode);
    FIELD(sleep_clock_page, changes), FIELD(sleep_clock_page, update_period_us);
    FIELD(sleep_clock_page, counting), FIELD(sleep_clock_page, timeline);
    FIELD(sleep_clock_page, anchor_seq), FIELD(sleep_clock_page, ref_mono_ns);
    FIELD(sleep_clock_page, ref_timeline);
    SIZE(kernel_header);
    FIELD(kernel_header, magic), FIELD(kernel_header, version), FIELD(kernel_header, segment_size);
    FIELD(kernel_header, board_pid), FIELD(kernel_header, boot_id);
    FIELD(kernel_header, boot_utc_ns), FIELD(kernel_header, state), FIELD(kernel_header, devmgr);
    SIZE(int_lock);
    FIELD(int_lock, word), FIELD(int_lock, recoveries), FIELD(int_lock, last_dead_owner);
    SIZE(lock_watch_record);
    FIELD(lock_watch_record, seq), FIELD(lock_watch_record, owner);
    FIELD(lock_watch_record, since_ns);
    SIZE(modem_shared);
    FIELD(modem_shared, state), FIELD(modem_shared, requests), FIELD(modem_shared, pushes);
    FIELD(modem_shared, sync_seen_at), FIELD(modem_shared, sync_written_at);
    FIELD(modem_shared, offset_ms), FIELD(modem_shared, sync_seen_count);
    FIELD(modem_shared, items), FIELD(modem_shared, heap_used);
    FIELD(modem_shared, events_next), FIELD(modem_shared, events);
    SIZE(smem_event_slot);
    // The event is printed here as one block. Its inner fields come under smem_event below, with
    // offsets that start again from 0.
    FIELD(smem_event_slot, seq), FIELD(smem_event_slot, event);
    SIZE(smem_event);
    FIELD(smem_event, index), FIELD(smem_event, utc_ns), FIELD(smem_event, count);
    FIELD(smem_event, id), FIELD(smem_event, data), FIELD(smem_event, pid);
    SIZE(event_namespace);
    FIELD(event_namespace, lock), FIELD(event_namespace, wakes), FIELD(event_namespace, waiters);
    FIELD(event_namespace, objects), FIELD(event_namespace, handles);
    SIZE(event_object);
    FIELD(event_object, state), FIELD(event_object, refs), FIELD(event_object, name_units);
    FIELD(event_object, name);
    SIZE(event_handle_slot);
    FIELD(event_handle_slot, owner), FIELD(event_handle_slot, object);
    SIZE(kernel_lock);
    FIELD(kernel_lock, owner), FIELD(kernel_lock, waiters);
    SIZE(kernel_misc_area);
    FIELD(kernel_misc_area, clock), FIELD(kernel_misc_area, zone);
    SIZE(time_zone_state);
    FIELD(time_zone_state, lock), FIELD(time_zone_state, loaded), FIELD(time_zone_state, daylight);
    FIELD(time_zone_state, info);
    // Size and alignment alone are printed for this record, so a change of order inside it that
    // keeps both leaves the output the same.
    SIZE(platform_clock_state);
    SIZE(notice_journal);
    FIELD(notice_journal, next), FIELD(notice_journal, refused);
    SIZE(notice_slot);
    FIELD(notice_slot, seq), FIELD(notice_slot, words);
    SIZE(notice_entry);
    FIELD(notice_entry, index), FIELD(notice_entry, arrived_utc_ns);
    FIELD(notice_entry, arrived_count), FIELD(notice_entry, size), FIELD(notice_entry, words);
    FIELD(notice_entry, arrived_tod_ms);
    SIZE(time_shared_state);
    FIELD(time_shared_state, startup_done), FIELD(time_shared_state, uptime_valid);
    FIELD(time_shared_state, uptime_base_ms), FIELD(time_shared_state, rebase_ext_module);
    FIELD(time_shared_state, rebase_period_ms), FIELD(time_shared_state, base_stamp);
    FIELD(time_shared_state, base_tick), FIELD(time_shared_state, rebase_timer);
    FIELD(time_shared_state, rebase_task), FIELD(time_shared_state, ms_last_tick);
    FIELD(time_shared_state, ms_total), FIELD(time_shared_state, tick_rate);
    return 0;
}
