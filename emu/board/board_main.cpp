// zel-board: the board process of one handset, started by `zeltime boot`.
//   zel-board --handset DIR [--manual-clock] [--count N] [--clock-disabled]
//             [--clock-update-us US] [--ready-fd FD]
//             [--modem-delay-ms MS] [--modem-silent] [--modem-state-clear]
//             [--library-source DIR | --modules-installed] [--clock-server DIR|off]
#include "board.h"
#include "emu/plumbing/number_text.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    zel::board_options o;
    int ready_fd = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        std::string error;
        uint32_t n = 0;
        if (a == "--handset" && has_value)
            o.dir = argv[++i];
        else if (a == "--manual-clock")
            o.mode = zel::clock_mode::manual;
        else if (a == "--clock-disabled")
            o.clock_enabled = false;
        else if (a == "--count" && has_value && zel::parse_u32(argv[++i], n, error))
            o.initial_count = n;
        else if (a == "--clock-update-us" && has_value && zel::parse_u32(argv[++i], n, error))
            o.update_period_us = n;
        else if (a == "--modem-delay-ms" && has_value && zel::parse_u32(argv[++i], n, error))
            o.modem.sync_delay_ms = n;
        else if (a == "--modem-silent")
            o.modem.silent = true;
        else if (a == "--modem-state-clear")
            o.modem.state_clear = true;
        else if (a == "--library-source" && has_value)
            o.library_source = argv[++i];
        else if (a == "--modules-installed")
            o.install_modules = false;
        else if (a == "--clock-server" && has_value)
            o.clock_server = argv[++i];
        else if (a == "--ready-fd" && has_value && zel::parse_u32(argv[++i], n, error))
            ready_fd = static_cast<int>(n);
        else {
            std::fprintf(stderr, "zel-board: bad argument \"%s\" %s\n", a.c_str(), error.c_str());
            return 2;
        }
    }
    if (o.dir.empty()) {
        std::fprintf(stderr, "zel-board: --handset DIR is required\n");
        return 2;
    }
    return zel::board_run(o, ready_fd);
}
