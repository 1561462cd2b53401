// zel-board: the board process of one handset, started by `zeltime boot`;
// its options are board_args.h's.
#include "board.h"
#include "board_args.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    zel::board_start start;
    std::string why;
    if (!zel::board_args_read(std::vector<std::string>(argv + 1, argv + argc), start, why)) {
        std::fprintf(stderr, "zel-board: %s\n", why.c_str());
        return 2;
    }
    return zel::board_run(start.options, start.ready_fd);
}
