// The board: the process that is the handset's hardware and kernel. It
// creates the handset's shared memory zeroed, runs the sleep-clock device,
// and answers the board channel (DIR/board.sock) until it is told to halt.
//
//   board.h, board.cpp    the process: its lock, the segment, its parts, halt
//   board_main.cpp        zel-board, its options and its ready pipe
//   board_args.*          its command line, declared once for reader and writer
//   board_requests.*      the board channel's answers, one request each
//   lock_watch.*          the watch of the interrupt lock and its holder
//   radio_source.*        network time to every registered ril.dll
//   segment_cut.*         the board's end when its own segment is cut short
//
// Its sleep clock is emu/clock/, its modem emu/modem/; the requests it
// takes are spoken in emu/plumbing/board_protocol.h.
#ifndef ZEL_EMU_BOARD_BOARD_H
#define ZEL_EMU_BOARD_BOARD_H

#include "emu/modem/modem_options.h"
#include "emu/plumbing/handset_segment.h"

#include <cstdint>
#include <string>

namespace zel {

struct board_options {
    std::string dir;
    clock_mode mode = clock_mode::live;
    uint32_t initial_count = 0;
    bool clock_enabled = true;
    uint32_t update_period_us = 0; // 0: the default
    modem_options modem;
    std::string library_source; // the library directory for DIR/lib; empty: the build's
    // False when whoever starts the board has installed the modules into
    // DIR/lib itself (zeltime boot does, while the board starts).
    bool install_modules = true;
    // The clock servers' directory (emu/clock/clock_server_link.h); "off": the
    // board ticks its clock itself; empty: as ZEL_CLOCK_SERVER says.
    std::string clock_server;
    bool operator==(const board_options&) const = default;
};

// Runs the board until SIGTERM or SIGINT. Writes "ok\n" to ready_fd once the
// handset is up, or one line of error and returns non-zero.
int board_run(const board_options& options, int ready_fd);

} // namespace zel

#endif
