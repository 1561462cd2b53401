// The board's command line, declared once (board_args.cpp holds the table):
// zel-board reads it, and whoever starts a board writes it from the same
// declaration, so that no option is spelled twice.
//
//   zel-board --handset DIR [--manual-clock] [--count N] [--clock-disabled]
//             [--clock-update-us US] [--ready-fd FD]
//             [--modem-delay-ms MS] [--modem-silent] [--modem-state-clear]
//             [--library-source DIR | --modules-installed] [--clock-server DIR|off]
#ifndef ZEL_EMU_BOARD_BOARD_ARGS_H
#define ZEL_EMU_BOARD_BOARD_ARGS_H

#include "board.h"

#include <string>
#include <vector>

namespace zel {

// What a board is started with: its options, and the pipe it reports on
// (-1: none, it reports on stdout).
struct board_start {
    board_options options;
    int ready_fd = -1;
    bool operator==(const board_start&) const = default;
};

// The arguments for `start`, after the program's name: an option is
// written only when it differs from its default, --handset always.
std::vector<std::string> board_args_write(const board_start& start);

// Reads `args` into `start`; false, with the argument and why it was not
// taken, at the first one that is unknown, lacks its value or has a value
// that does not read. --handset is required.
bool board_args_read(const std::vector<std::string>& args, board_start& start, std::string& why);

} // namespace zel

#endif
