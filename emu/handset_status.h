// What `zeltime status` reports about a handset, read from outside it (the
// command line shows it: tools/zeltime/status_record.h).
#ifndef ZEL_EMU_HANDSET_STATUS_H
#define ZEL_EMU_HANDSET_STATUS_H

#include <cstdint>
#include <string>

namespace zel {

struct handset_status {
    std::string dir;
    bool running = false;
    int board_pid = 0;
    bool device_manager = false; // a device manager runs (a --board-only boot has none)
    bool manual_clock = false;
    bool clock_enabled = false;
    uint32_t count = 0;
    uint64_t timeline = 0; // ticks run since boot
    int64_t boot_utc_ns = 0; // host UTC when the time line was 0
    uint32_t lock_owner = 0; // thread holding the interrupt lock, 0 when free
    uint32_t lock_recoveries = 0;
};

handset_status handset_status_read(const std::string& dir);

} // namespace zel

#endif
