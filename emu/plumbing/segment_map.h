// Mapping a booted handset's segment into this process.
#ifndef ZEL_EMU_PLUMBING_SEGMENT_MAP_H
#define ZEL_EMU_PLUMBING_SEGMENT_MAP_H

#include "handset_dir_handle.h"
#include "handset_segment.h"

#include <string>

namespace zel {

struct segment_mapping {
    handset_segment* segment = nullptr;
    int fd = -1; // kept open: get_virtual_address maps the clock page from it
    // No segment: there is one, but it is not a handset's segment of this
    // layout (cut short, another size, mark or layout version, another
    // boot's), so that reading it could fault or mislead.
    bool refused = false;
};

// Maps the segment named in DIR/shm.name, read through the handle `dir`,
// when a board has it up; on any failure returns an empty mapping and, when
// `why` is given, says why (for an empty handle, its refusal). Its size is
// checked before anything in it is read, then its header.
segment_mapping segment_map(const dir_handle& dir, std::string* why = nullptr);
// The same for the directory at `dir`, opened for this one call.
segment_mapping segment_map(const std::string& dir, std::string* why = nullptr);

// What is wrong with a segment's header for this layout; empty when it is
// a handset's of this layout.
std::string segment_header_fault(const kernel_header& header);
void segment_unmap(segment_mapping& mapping);

} // namespace zel

#endif
