#include "wait_line.h"

#include <cstdio>
#include <unistd.h>

namespace zeltime {

wait_line::wait_line() : terminal_(isatty(STDERR_FILENO) == 1) {}

wait_line::~wait_line() {
    end();
}

void wait_line::show(const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    if (terminal_) {
        std::fprintf(stderr, "\r\033[Kzeltime: %s",
                     text.c_str()); // back to the start, clear the line
        open_ = true;
    } else if (!shown_ || now - last_ >= kLinePeriod) {
        std::fprintf(stderr, "zeltime: %s\n", text.c_str());
        last_ = now;
    }
    shown_ = true;
    std::fflush(stderr);
}

void wait_line::end() {
    if (open_)
        std::fputc('\n', stderr);
    open_ = false;
}

} // namespace zeltime
