// A running handset's segment, mapped once for one command through the
// handset directory's handle, read by each of its steps and unmapped at its
// end.
#ifndef ZEL_TOOLS_DRIVE_MAPPED_SEGMENT_H
#define ZEL_TOOLS_DRIVE_MAPPED_SEGMENT_H

#include "emu/plumbing/segment_map.h"
#include "emu/view/handset_status.h"
#include "failure.h"

#include <string>

namespace zel::drive {

class mapped_segment {
  public:
    // Fails as require_running does unless a handset runs in `dir`, which
    // must outlive this; then maps its segment. A segment that cannot be
    // mapped fails only at segment(), so that status() still says why.
    explicit mapped_segment(const zel::dir_handle& dir);
    ~mapped_segment() { zel::segment_unmap(mapping_); }
    mapped_segment(const mapped_segment&) = delete;
    mapped_segment& operator=(const mapped_segment&) = delete;

    const zel::dir_handle& dir() const { return dir_; }
    // The segment; fails (refused) with the reason it could not be mapped.
    zel::handset_segment& segment() const;
    // The handset's status as `zeltime status` reads it, from this mapping.
    zel::handset_status status() const;

  private:
    const zel::dir_handle& dir_;
    zel::segment_mapping mapping_;
    std::string why_; // when there is no mapping
};

} // namespace zel::drive

#endif
