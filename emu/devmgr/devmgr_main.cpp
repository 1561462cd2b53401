// zel-devmgr: the device manager of one handset, started by `zeltime boot`.
//   zel-devmgr --handset DIR [--ready-fd FD] [--wait-fd FD]
#include "device_manager.h"
#include "emu/plumbing/number_text.h"

#include <cstdio>
#include <string>

// Each option takes the argument after it, and a repeated one overwrites the earlier. Returns 2 on
// bad usage, otherwise what the device manager returns.
int main(int argc, char** argv) {
    std::string dir;
    int ready_fd = -1;
    int wait_fd = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        uint32_t n;
        std::string error;
        if (a == "--handset" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--ready-fd" && i + 1 < argc && zel::parse_u32(argv[++i], n, error))
            ready_fd = static_cast<int>(n);
        else if (a == "--wait-fd" && i + 1 < argc && zel::parse_u32(argv[++i], n, error))
            wait_fd = static_cast<int>(n);
        else {
            // Also reached by an option without its value and by a number that does not parse; a
            // still holds the option's name then, so the message shows that and not the number.
            std::fprintf(stderr, "zel-devmgr: bad argument \"%s\"\n", a.c_str());
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "zel-devmgr: --handset DIR is required\n");
        return 2;
    }
    return zel::device_manager_run(dir, ready_fd, wait_fd);
}
