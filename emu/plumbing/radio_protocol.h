// The radio layer source's channel, DIR/radio.sock, a seqpacket socket:
//
//   "register"    from a ril.dll: answered "ok registered"; from then on the
//                 connection gets every network time notification
//   "error: WHY"  the answer to any other packet, or to a registration
//                 the source has no room for; the connection is closed
//   "nitz HEX"    to it: one record (platform/radio_link.h), its 36 bytes as
//                 72 hex digits
//
// The board takes the same HEX in its "nitz HEX" request. A record is
// decoded, and held to nitz_record_check, wherever it is received.
#ifndef ZEL_EMU_PLUMBING_RADIO_PROTOCOL_H
#define ZEL_EMU_PLUMBING_RADIO_PROTOCOL_H

#include "platform/radio_link.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

inline constexpr const char* kRadioSocket = "radio.sock";
inline constexpr const char* kRadioRegister = "register";

// A ril.dll calls a registration's notification callback with the network
// time notification's code when the registration asked for its class. The
// time service asks for and serves the same two (handset/nitz.h);
// tests/layers/seam_constants.cpp holds the two to one another.
inline constexpr uint32_t kRadioNitzClass = 0x00400000u;
inline constexpr uint32_t kRadioNitzCode = 0x00400012u;

// The longest packet a connection to the source may send before it has
// registered: the registration's word, with room to tell a longer one.
inline constexpr size_t kRadioMaxRequest = 32;

// Whether `packet`, whose whole length was `length` (received with
// MSG_TRUNC: a longer packet is cut), is a registration; else why not.
bool parse_radio_registration(std::string_view packet, size_t length, std::string& why);

std::string nitz_hex(const ril_nitz_record& record);
bool parse_nitz_hex(std::string_view hex, ril_nitz_record& record, std::string& why);

std::string nitz_message(const ril_nitz_record& record);
bool parse_nitz_message(std::string_view text, ril_nitz_record& record, std::string& why);

} // namespace zel

#endif
