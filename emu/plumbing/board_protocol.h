// The board channel, DIR/board.sock: one request a packet, a
// line of words; the answer starts with "ok" or "error: ".
//
//   ping
//   clock enable | disable | set N | advance N    N: 0 to 2^32-1
//   nitz HEX                                      a network time record for
//                                                 the radio layer (radio_protocol.h)
//   radio registrations                           how many radio layers registered
//   modem show | push | offset MS | state set|clear ENTRY BITS
//
// Numbers are decimal or 0x-hex (number_text.h). Every field is parsed and
// held to its bounds (input_bounds.h) here, before the board acts.
#ifndef ZEL_EMU_PLUMBING_BOARD_PROTOCOL_H
#define ZEL_EMU_PLUMBING_BOARD_PROTOCOL_H

#include "handset_dir_handle.h"
#include "platform/radio_link.h"

#include <cstdint>
#include <string>

namespace zel {

struct board_command {
    enum class kind {
        ping,
        clock_enable,
        clock_disable,
        clock_set,
        clock_advance,
        nitz,
        radio_registrations,
        modem_show,
        modem_push,
        modem_offset,
        modem_state_set,
        modem_state_clear,
    };
    kind what = kind::ping;
    uint32_t count = 0;           // clock set, clock advance
    int64_t offset_ms = 0;        // modem offset
    uint32_t entry = 0, bits = 0; // modem state
    ril_nitz_record record{};     // nitz
};

// False with the reason the board refuses it.
bool parse_board_command(const std::string& request, board_command& command, std::string& why);

// One request to the board channel of the handset in `dir`; the answer
// without its "ok", or false with the board's reason (or the channel's).
bool board_request(const dir_handle& dir, const std::string& request, std::string& answer,
                   std::string& error);
// The same in the directory at `dir`, opened for this one request.
bool board_request(const std::string& dir, const std::string& request, std::string& answer,
                   std::string& error);

} // namespace zel

#endif
