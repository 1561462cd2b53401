/*
 * Turns successive falls into waits of 100, 1000, 2000, 4000 and so on up to 64000 ms.
 */
#include "server_trust.h"

#include <algorithm>

namespace zel {

server_verdict server_trust::fell_behind(uint64_t served_ns) {
    // Forgiveness comes before counting, so this fall counts as a first one.
    if (served_ns >= kServedWellNs)
        *this = server_trust{};
    if (++falls_ < 2)
        return {kServerRetryMs, false, false};
    distrust_ms_ = distrust_ms_ ? std::min(distrust_ms_ * 2, kDistrustMaxMs) : kDistrustFirstMs;
    const bool tell = !told_;
    told_ = true;
    return {distrust_ms_, true, tell};
}

} // namespace zel
