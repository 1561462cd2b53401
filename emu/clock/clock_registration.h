// A board's registration with a clock server (clock_server_link.h): one
// packet of text, "clock VERSION", VERSION the segment layout's
// (kSegmentVersion), carrying the segment's descriptor. The server answers
// "ok" or "error: WHY". The board builds it here, and the server parses
// it here.
#ifndef ZEL_EMU_CLOCK_CLOCK_REGISTRATION_H
#define ZEL_EMU_CLOCK_CLOCK_REGISTRATION_H

#include <string>
#include <string_view>

namespace zel {

// "clock 4".
std::string clock_registration_text();

// Whether `text` is a registration for the segment layout this build
// knows; else why not, in words that never repeat the text's bytes.
bool parse_clock_registration(std::string_view text, std::string& why);

} // namespace zel

#endif
