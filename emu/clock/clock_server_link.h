// The user's clock servers, as the boards see them. A clock server
// (zel-clockd, emu/clock/clock_server.h) brings the live count of every handset
// registered with it up to date once per update period, with one wake-up
// for all of them, where each board's own clock thread would wake once per
// period for itself alone. There is one server per update period in a
// directory of the user's own:
//
//   DIR/clock-210us.sock   the socket a board registers on
//   DIR/clock-210us.lock   held by the server for its life
//   DIR/log                what the servers did
//
// DIR is ZEL_CLOCK_SERVER when set ("off": every board ticks its own
// clock), else $XDG_RUNTIME_DIR/zel-time, else /tmp/zel-time-UID.
//
// Registering passes the handset's segment; the server maps its clock page
// and ticks it until the board closes the connection (or dies). The server
// sends one byte, 'e', when the page's enable bit no longer matches its
// anchor, which only the board may change. Nothing the server does can
// stall a board: a board whose server is gone takes its clock back at once,
// and one whose server falls behind within kServedWatchNs + kMaxServedLagNs
// (emu/clock/sleep_clock_device.h). The servers log (DIR/log) their start
// and end, every registration they refuse (bounded, emu/clock/refusal_log.h)
// and every handset they drop.
#ifndef ZEL_EMU_CLOCK_CLOCK_SERVER_LINK_H
#define ZEL_EMU_CLOCK_CLOCK_SERVER_LINK_H

#include <cstdint>
#include <string>

namespace zel {

inline constexpr const char* kClockServerEnv = "ZEL_CLOCK_SERVER";
inline constexpr const char* kClockServerOff = "off";
inline constexpr char kClockReanchor = 'e';

// The directory named by ZEL_CLOCK_SERVER, or the per-user default; empty
// when ZEL_CLOCK_SERVER is "off".
std::string clock_server_dir_from_env();
// "clock-210us.sock", "clock-210us.lock".
std::string clock_server_file(uint32_t period_us, const char* suffix);

// Makes the server directory `dir` when it is missing, mode 0700 whatever
// the umask, and mends the mode of one found that is the user's own (one
// left 0600 lets no server run). False with the reason for one that cannot
// be used: another user's, one others can write, or not a directory.
bool clock_server_dir_ready(const std::string& dir, std::string& error);

// Registers the clock page of the segment `segment_fd` with the server for
// `period_us` in `dir`, made ready first (clock_server_dir_ready). The
// connection on success, else -1 with the reason; `nobody` says that no
// server listens there (one may be started).
int clock_server_register(const std::string& dir, uint32_t period_us, int segment_fd,
                          std::string& error, bool& nobody);

// Starts zel-clockd from `bin_dir` for `dir` and `period_us`, detached. A
// server that finds another one serving exits at once.
bool clock_server_start(const std::string& bin_dir, const std::string& dir, uint32_t period_us);

} // namespace zel

#endif
