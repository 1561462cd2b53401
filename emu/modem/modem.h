// The modem processor of the board. It owns the handset's authoritative
// time (see modem_clock.h), serves the extension library on DIR/modem.sock
// (modem_protocol.h), answers the start-up handshake through the shared
// memory (modem_shared.h), and takes the board's "modem ..." requests.
//
//   modem.h, modem.cpp   its time, the pairs it sends, its board requests
//   modem_server.cpp     the socket: registrations, requests, user time
//   modem_handshake.cpp  the handshake: item 83 after 0x400 in entry 0
//   modem_options.h      how it behaves: the boot's modem options
//
// Everything it does goes to the handset's log as "modem: ...".
#ifndef ZEL_EMU_MODEM_MODEM_H
#define ZEL_EMU_MODEM_MODEM_H

#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/modem_shared.h"
#include "modem_options.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace zel {

// The modem's socket holds one registration per process of the handset
// that loaded the extension, and short request connections.
inline constexpr size_t kModemMaxConnections = 64;
inline constexpr std::chrono::seconds kModemIdleTimeout{30};

class modem_device {
  public:
    modem_device(handset_segment& seg, std::string dir, modem_options options);
    ~modem_device() { stop(); }
    modem_device(const modem_device&) = delete;
    modem_device& operator=(const modem_device&) = delete;

    // Listens on DIR/modem.sock, claims item 83 and, unless told to keep
    // it clear, sets 0x100 in entry 0. False with a reason when it cannot.
    bool start(std::string& error);
    // Stops both threads and closes every connection; later requests from
    // the board are still answered (the board's requests run on
    // threads of their own, and one may come in while the board halts).
    void stop();

    // The board's "modem ..." requests, parsed and checked by the board
    // (board_protocol.h); each answer as the board sends it ("ok ...").
    //
    // "ok " and one "name value" line each: stamp (0x-hex), time (its
    // moment, utc_text.h), count, offset_ms, state0, state1, sync (0x-hex
    // words), registered, requests, pushes; then a line a logged event,
    // "event INDEX count C id 0xID data D0 D1 D2 pid P".
    std::string show();
    // Sets the offset (within modem_offset_check) and sends the new pair.
    std::string set_offset(int64_t ms);
    std::string push();
    // Sets or clears `bits` of state entry `entry` (within state_entry_check).
    std::string change_state(bool set, uint32_t entry, uint32_t bits);

  private:
    struct connection {
        int fd;
        pid_t pid;
        bool registered;
        std::chrono::steady_clock::time_point last; // accepted, or its last packet
    };
    struct pair {
        uint32_t tick;
        uint64_t stamp;
    };

    // Its pair now: a count and its stamp at that count. mutex_ held.
    pair bases_locked() const;
    // Sends the pair to the registered connections (of `pid` only, when
    // not 0); a connection that cannot take it is shut down. mutex_ held.
    int send_bases_locked(const pair& p, pid_t pid);
    // Moves the offset so that the time is `stamp` now, and sends the new
    // pair to every registered connection; false with the reason (and
    // nothing changed) when that offset is beyond modem_offset_check.
    bool set_user_time(uint64_t stamp, pid_t from, std::string& why);

    void serve();
    void serve_packet(const connection& c, const std::string& packet);
    // Answers "error: WHY" and logs the packet's start.
    void refuse(const connection& c, const std::string& why, const std::string& packet);
    void accept_one();
    // Closes the connections not registered and idle for kModemIdleTimeout;
    // the poll timeout until the next of them is due (-1: none is).
    int drop_idle_locked();
    void sync_run();

    handset_segment& seg_;
    modem_shared& shared_;
    const std::string dir_;
    const modem_options options_;
    const int64_t boot_fine_;

    std::mutex mutex_;
    int64_t offset_fine_ = 0;             // guarded by mutex_
    std::vector<connection> connections_; // guarded by mutex_; closed by serve() only

    int listener_ = -1;
    int wake_fd_ = -1; // eventfd: tells serve() to stop
    std::atomic<bool> stop_{false};
    std::thread server_;
    std::thread sync_;
};

} // namespace zel

#endif
