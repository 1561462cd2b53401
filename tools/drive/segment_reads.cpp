#include "segment_reads.h"

#include "emu/plumbing/segment_map.h"
#include "handset_access.h"

namespace zel::drive {

namespace {

// The segment of the handset in `dir`, unmapped at the end.
struct mapped_segment {
    zel::segment_mapping m;

    explicit mapped_segment(const std::string& dir) {
        require_running(dir);
        std::string why;
        m = zel::segment_map(dir, &why);
        if (!m.segment)
            fail(why);
    }
    ~mapped_segment() { zel::segment_unmap(m); }
    mapped_segment(const mapped_segment&) = delete;
    mapped_segment& operator=(const mapped_segment&) = delete;
};

} // namespace

zel::journal_view notices_read(const std::string& dir, uint64_t from) {
    mapped_segment s(dir);
    return zel::journal_read(*reinterpret_cast<const zel::notice_journal*>(s.m.segment->journal),
                             from);
}

modem_reading modem_read(const std::string& dir) {
    mapped_segment s(dir);
    zel::modem_shared& m = zel::modem_of(*s.m.segment);
    modem_reading r{};
    for (uint32_t i = 0; i < zel::kSmsmEntries; ++i)
        r.state[i] = zel::smsm_state_get(m, i);
    // The modem claims the item at its start: this finds it, as `modem
    // show` does, and never makes one.
    const auto* sync =
        static_cast<const uint32_t*>(zel::smem_item(m, zel::kSmemSyncItem, zel::kSmemSyncItemSize));
    r.sync = sync ? __atomic_load_n(sync, __ATOMIC_ACQUIRE) : 0;
    r.requests = m.requests.load();
    r.pushes = m.pushes.load();
    r.offset_ms = m.offset_ms.load();
    return r;
}

zel::lock_holder lock_holder_of(const std::string& dir) {
    mapped_segment s(dir);
    return zel::lock_holder_read(*s.m.segment);
}

} // namespace zel::drive
