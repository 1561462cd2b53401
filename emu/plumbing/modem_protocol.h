// The messages between the modem (in the board) and the extension library,
// over the seqpacket socket DIR/modem.sock; one packet of text each.
//
//   "register"         the connection becomes the extension's: the modem
//                      answers "ok registered" and from then on sends
//                      "bases TICK STAMP" on it whenever it has a pair for
//                      that process (a push, a new offset, a user time, or
//                      an answer to one of the process's requests)
//   "request"          on a connection of its own: the modem sends its pair
//                      to the registered connections of the asking process
//                      and answers "ok"
//   "user-time STAMP"  sets the modem's time; answered "ok", then the new
//                      pair goes to every registered connection
//
// TICK is decimal, STAMP 0x-hex; a user time is held to user_stamp_check.
// Anything else is answered "error: ..." with the reason.
#ifndef ZEL_EMU_PLUMBING_MODEM_PROTOCOL_H
#define ZEL_EMU_PLUMBING_MODEM_PROTOCOL_H

#include <cstdint>
#include <string>

namespace zel {

inline constexpr const char* kModemSocket = "modem.sock";
// Every wait on the other side is bounded by this.
inline constexpr int kModemTimeoutMs = 2000;

std::string bases_message(uint32_t tick, uint64_t stamp);
bool parse_bases_message(const std::string& text, uint32_t& tick, uint64_t& stamp);

std::string user_time_message(uint64_t stamp);

// A packet the modem receives, parsed and checked (input_bounds.h).
struct modem_message {
    enum class kind { registration, request, user_time };
    kind what = kind::registration;
    uint64_t stamp = 0; // of a user time
};
// False with the reason when the modem refuses it.
bool parse_modem_message(const std::string& text, modem_message& message, std::string& why);

} // namespace zel

#endif
