// zel-clockd: the clock server of one user and one update period, started
// by the first live board that finds none (emu/clock/clock_server_link.h).
//   zel-clockd --dir DIR --period-us US
#include "clock_server.h"
#include "emu/plumbing/number_text.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string dir;
    uint32_t period_us = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string error;
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--period-us" && i + 1 < argc && zel::parse_u32(argv[++i], period_us, error))
            continue;
        else {
            std::fprintf(stderr, "zel-clockd: bad argument \"%s\" %s\n", a.c_str(), error.c_str());
            return 2;
        }
    }
    if (dir.empty() || period_us == 0) {
        std::fprintf(stderr, "zel-clockd: --dir DIR and --period-us US are required\n");
        return 2;
    }
    return zel::clock_server_run(dir, period_us);
}
