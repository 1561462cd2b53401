// What the board answers on its board channel (board_protocol.h): each
// request parsed and checked, then done; the answer starts with "ok" or
// "error: ".
#ifndef ZEL_EMU_BOARD_BOARD_REQUESTS_H
#define ZEL_EMU_BOARD_BOARD_REQUESTS_H

#include <string>

namespace zel {

class sleep_clock_device;
class modem_device;
class radio_source;

struct board_parts {
    std::string dir;
    sleep_clock_device* clock;
    modem_device* modem = nullptr;
    radio_source* radio = nullptr;
};

std::string board_answer(board_parts& board, const std::string& request);

} // namespace zel

#endif
