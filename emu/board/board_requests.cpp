/*
 * Answers one text request to the board: parses it into a command, passes it to the clock, modem
 * or radio, and returns a single reply string. Clock commands are logged here, and so is every
 * refusal; what the modem and radio calls return goes back without a log line from this code.
 */
#include "board_requests.h"

#include "emu/clock/sleep_clock_device.h"
#include "emu/modem/modem.h"
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/handset_log.h"
#include "radio_source.h"

namespace zel {

namespace {

using kind = board_command::kind;

// The log gets at most the first 80 characters of the request, so a long one cannot flood it; the
// caller gets the reason alone.
std::string refuse(board_parts& board, const std::string& request, const std::string& why) {
    handset_log(board.dir, "board", "refused \"" + request.substr(0, 80) + "\": " + why);
    return "error: " + why;
}

std::string clock_answer(board_parts& board, const board_command& c) {
    switch (c.what) {
    case kind::clock_enable:
    case kind::clock_disable: {
        const bool enable = c.what == kind::clock_enable;
        board.clock->enable(enable);
        handset_log(board.dir, "board", enable ? "clock enabled" : "clock disabled");
        return "ok";
    }
    case kind::clock_set:
        board.clock->set(c.count);
        handset_log(board.dir, "board", "clock set " + std::to_string(c.count));
        return "ok";
    // Stands for clock_advance, since board_answer sends only the four clock kinds here. A further
    // clock kind needs its own case, or it would advance the clock.
    default:
        board.clock->advance(c.count);
        handset_log(board.dir, "board", "clock advance " + std::to_string(c.count));
        return "ok";
    }
}

std::string modem_answer(modem_device& modem, const board_command& c) {
    switch (c.what) {
    case kind::modem_show:
        return modem.show();
    case kind::modem_push:
        return modem.push();
    case kind::modem_offset:
        return modem.set_offset(c.offset_ms);
    default:
        // The comparison picks set or clear: true for modem_state_set, false for whatever other
        // kind reaches this default.
        return modem.change_state(c.what == kind::modem_state_set, c.entry, c.bits);
    }
}

} // namespace

std::string board_answer(board_parts& board, const std::string& request) {
    board_command c;
    std::string why;
    if (!parse_board_command(request, c, why))
        return refuse(board, request, why);
    switch (c.what) {
    case kind::ping:
        return "ok";
    case kind::clock_enable:
    case kind::clock_disable:
    case kind::clock_set:
    case kind::clock_advance:
        return clock_answer(board, c);
    case kind::nitz:
        // Without a radio the request leaves the switch and ends in the refusal at the bottom, as
        // one for an absent modem does.
        if (!board.radio)
            break;
        return "ok " + std::to_string(board.radio->deliver(c.record));
    case kind::radio_registrations:
        // How many radio interface layers have registered for network time.
        if (!board.radio)
            break;
        return "ok " + std::to_string(board.radio->subscriber_count());
    // Every kind not listed above is taken as the modem's, so a new command for another part must
    // get its own case before this.
    default:
        if (!board.modem)
            break;
        return modem_answer(*board.modem, c);
    }
    return refuse(board, request, "unknown request");
}

} // namespace zel
