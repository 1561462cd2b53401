// The units of timetick_get_elapsed by the names zeltime and the Python
// package give them: ticks, usec, msec, secs, mins, hours.
#ifndef ZEL_TOOLS_DRIVE_TICK_UNIT_NAMES_H
#define ZEL_TOOLS_DRIVE_TICK_UNIT_NAMES_H

#include "zel_time.h"

#include <string>
#include <vector>

namespace zel::drive {

// The names, in the order of their codes.
const std::vector<std::string>& tick_unit_names();
// The unit of a name; fails (argument) for any other.
tick_unit tick_unit_of(const std::string& name);

} // namespace zel::drive

#endif
