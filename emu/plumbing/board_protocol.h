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
// held to its bounds (input_bounds.h) here, before the board acts. Every
// sender spells its request with board_request_text, the receiver reads it
// with parse_board_command: nobody else writes the words.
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

// The request for `command`, which parse_board_command reads back as the
// same command (numbers decimal, the record as hex).
std::string board_request_text(const board_command& command);
// The request of a kind that carries nothing (ping, clock enable|disable,
// radio registrations, modem show|push).
std::string board_request_text(board_command::kind what);
// The requests that carry something, by name.
std::string clock_set_request(uint32_t count);
std::string clock_advance_request(uint32_t ticks);
std::string nitz_request(const ril_nitz_record& record);
std::string modem_offset_request(int64_t offset_ms);
// `set` true: modem state set; false: modem state clear.
std::string modem_state_request(bool set, uint32_t entry, uint32_t bits);

// One request to the board channel of the handset in `dir`; the answer
// without its "ok", or false with the board's reason (or the channel's).
bool board_request(const dir_handle& dir, const std::string& request, std::string& answer,
                   std::string& error);
// The same in the directory at `dir`, opened for this one request.
bool board_request(const std::string& dir, const std::string& request, std::string& answer,
                   std::string& error);

} // namespace zel

#endif
