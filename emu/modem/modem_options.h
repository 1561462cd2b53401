// How the board's modem behaves; boot options.
#ifndef ZEL_EMU_MODEM_MODEM_OPTIONS_H
#define ZEL_EMU_MODEM_MODEM_OPTIONS_H

#include <cstdint>

namespace zel {

struct modem_options {
    // Sleep-clock milliseconds between seeing 0x400 in entry 0 and writing
    // the sync word (item 83); with a manual clock they pass only as the
    // count is advanced.
    uint32_t sync_delay_ms = 0;
    bool silent = false;      // never write the sync word
    bool state_clear = false; // leave 0x100 of entry 0 clear at boot
    bool operator==(const modem_options&) const = default;
};

} // namespace zel

#endif
