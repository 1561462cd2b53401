// The arguments of the calendar calls, as `zeltime jul SECS` and `zeltime
// secs DATE` take them; a refusal (argument) names the command.
#ifndef ZEL_TOOLS_DRIVE_CALENDAR_ARGS_H
#define ZEL_TOOLS_DRIVE_CALENDAR_ARGS_H

#include "zel_time.h"

#include <cstdint>
#include <string>

namespace zel::drive {

// A seconds count of 32 bits, decimal or 0x-hex.
uint32_t jul_secs_arg(const std::string& text);
// "YYYY-MM-DD HH:MM:SS", each field within 16 bits (date_text.h).
jul_date secs_date_arg(const std::string& text);

} // namespace zel::drive

#endif
