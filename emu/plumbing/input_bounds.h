// The bounds every value from outside the handset is held to, in one place:
// zeltime holds its arguments to them before it asks, and each channel
// (the board's, the modem's, the radio layer source's) holds what it
// receives to them, with the same words, before it acts. A check returns
// false with a one-line reason in `why`.
#ifndef ZEL_EMU_PLUMBING_INPUT_BOUNDS_H
#define ZEL_EMU_PLUMBING_INPUT_BOUNDS_H

#include "platform/radio_link.h"
#include "zel_time.h"

#include <cstdint>
#include <string>

namespace zel {

// The time service's calendar: a 32-bit count of seconds from its epoch.
// A time outside it wraps (year 30827 comes out in 2111).
inline constexpr const char* kCalendarRangeText = "1980-01-06 00:00:00 to 2116-02-06 06:28:15";

// The modem's offset from boot UTC: at most 10^13 ms (about 317 years)
// either way, so that no sum of times overflows. `text` is the offset as
// given, for the message.
bool modem_offset_check(int64_t ms, const std::string& text, std::string& why);

// A state entry of the modem's shared memory: 0 to 7.
bool state_entry_check(uint32_t entry, std::string& why);

// A date the user sets the time to (set-time), as its fields are written:
// within the time service's calendar.
bool user_date_check(const jul_date& date, std::string& why);

// A user time handed to the modem: a normalised stamp within the time
// service's calendar, as the platform clock's time converted by the
// service always is.
bool user_stamp_check(uint64_t stamp, std::string& why);

// A network time record as zeltime makes one: its size field is its size,
// only the three element bits may be set, the reserved word is 0, an
// element without its bit is all zero, and the time has no day of the week
// and no milliseconds (networks send neither). A date is not checked
// against the calendar: the clock refuses one that does not exist.
bool nitz_record_check(const ril_nitz_record& record, std::string& why);

} // namespace zel

#endif
