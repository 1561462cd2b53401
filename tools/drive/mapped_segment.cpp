/*
 * Maps the segment on construction and keeps a failure's reason for later: segment() throws it,
 * while status() hands it to the status reader.
 */
#include "mapped_segment.h"

#include "handset_access.h"

namespace zel::drive {

mapped_segment::mapped_segment(const zel::dir_handle& dir) : dir_(dir) {
    require_running(dir);
    mapping_ = zel::segment_map(dir, &why_);
}

zel::handset_segment& mapped_segment::segment() const {
    if (!mapping_.segment)
        fail(why_);
    return *mapping_.segment;
}

zel::handset_status mapped_segment::status() const {
    return zel::handset_status_read(dir_, mapping_, why_);
}

} // namespace zel::drive
