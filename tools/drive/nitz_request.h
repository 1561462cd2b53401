// One network time notification, built from the options `zeltime nitz`
// takes and delivered by the board's radio layer source.
#ifndef ZEL_TOOLS_DRIVE_NITZ_REQUEST_H
#define ZEL_TOOLS_DRIVE_NITZ_REQUEST_H

#include "emu/plumbing/handset_dir_handle.h"
#include "emu/view/handset_status.h"
#include "failure.h"

#include <string>

namespace zel::drive {

// Empty text: the element is not in the record (its valid bit stays clear).
struct nitz_args {
    std::string time;       // "YYYY-MM-DD HH:MM:SS", universal time, as written
    std::string tz_offset;  // minutes, daylight included
    std::string dst_offset; // minutes
};

// Delivers the record to the handset in `dir`: to how many radio interface
// layers, 0 when none has registered to take it. Fails (argument) for an
// element that is not a date or a signed 32-bit count of minutes, and where
// the handset's time service could not take it (require_time_service).
// `status`, when given, gets the handset's status as that check read it.
int nitz_deliver(const zel::dir_handle& dir, const nitz_args& a,
                 zel::handset_status* status = nullptr);

} // namespace zel::drive

#endif
