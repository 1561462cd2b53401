// How the board's modem behaves; boot options.
#ifndef ZEL_EMU_MODEM_MODEM_OPTIONS_H
#define ZEL_EMU_MODEM_MODEM_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct modem_options {
    // Sleep-clock milliseconds between seeing 0x400 in entry 0 and writing
    // the sync word (item 83); with a manual clock they pass only as the
    // count is advanced.
    uint32_t sync_delay_ms = 0;
    bool silent = false;      // never write the sync word
    bool state_clear = false; // leave 0x100 of entry 0 clear at boot
};

// The board's arguments for these options (none for the defaults).
inline std::vector<std::string> modem_board_args(const modem_options& o) {
    std::vector<std::string> a;
    if (o.sync_delay_ms)
        a.insert(a.end(), {"--modem-delay-ms", std::to_string(o.sync_delay_ms)});
    if (o.silent)
        a.push_back("--modem-silent");
    if (o.state_clear)
        a.push_back("--modem-state-clear");
    return a;
}

} // namespace zel

#endif
