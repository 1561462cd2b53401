#include "segment_reads.h"

#include "mapped_segment.h"

namespace zel::drive {

zel::journal_view notices_read(const zel::dir_handle& dir, uint64_t from) {
    const mapped_segment s(dir);
    return zel::journal_read(*reinterpret_cast<const zel::notice_journal*>(s.segment().journal),
                             from);
}

modem_reading modem_read(const zel::dir_handle& dir) {
    const mapped_segment s(dir);
    zel::modem_shared& m = zel::modem_of(s.segment());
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

zel::lock_holder lock_holder_of(const zel::dir_handle& dir) {
    const mapped_segment s(dir);
    return zel::lock_holder_read(s.segment());
}

} // namespace zel::drive
