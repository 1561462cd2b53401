// Mapping a booted handset's segment into this process.
#ifndef ZEL_PLATFORM_HOST_SEGMENT_MAP_H
#define ZEL_PLATFORM_HOST_SEGMENT_MAP_H

#include "handset_segment.h"

#include <string>

namespace zel {

struct segment_mapping {
    handset_segment* segment = nullptr;
    int fd = -1; // kept open: get_virtual_address maps the clock page from it
};

// Maps the segment named in DIR/shm.name when a board has it up; on any
// failure returns an empty mapping and, when `why` is given, says why.
segment_mapping segment_map(const std::string& dir, std::string* why = nullptr);
void segment_unmap(segment_mapping& mapping);

} // namespace zel

#endif
