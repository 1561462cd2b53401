/*
 * Writes the progress of a wait to stderr in one of two ways, chosen once at construction. On a
 * terminal each show() redraws a single line, which stays open until end() or the destructor adds
 * the newline. Elsewhere show() prints whole lines and drops those that come too soon after the
 * last.
 */
#include "wait_line.h"

#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zeltime {

int terminal_width() {
    winsize w{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0)
        return w.ws_col;
    if (const char* columns = std::getenv("COLUMNS"); columns && std::atoi(columns) > 0)
        return std::atoi(columns);
    return 80;
}

// The dots count towards the width: "zeltime: waiting" at width 10 becomes "zeltime...". At 3 or
// less there is no room for them, so the text is simply cut.
std::string fitted(const std::string& text, size_t width) {
    if (text.size() <= width)
        return text;
    if (width <= 3)
        return text.substr(0, width);
    return text.substr(0, width - 3) + "...";
}

wait_line::wait_line(bool in_place) : terminal_(in_place && isatty(STDERR_FILENO) == 1) {}

wait_line::~wait_line() {
    end();
}

void wait_line::show(const std::string& status, const std::string& advice) {
    const std::string whole = advice.empty() ? status : status + "; " + advice;
    const auto now = std::chrono::steady_clock::now();
    if (terminal_) {
        // Only the first call can print the advice here; later ones redraw just the status.
        if (!shown_ && !advice.empty())
            std::fprintf(stderr, "zeltime: %s\n", whole.c_str());
        // Back to the start of the line, cleared; one column is kept free,
        // since a line that fills the last one wraps on some terminals.
        const size_t width = static_cast<size_t>(terminal_width());
        std::fprintf(stderr, "\r\033[K%s",
                     fitted("zeltime: " + status, width > 1 ? width - 1 : 1).c_str());
        open_ = true;
    } else if (!shown_ || now - last_ >= kLinePeriod) {
        std::fprintf(stderr, "zeltime: %s\n", whole.c_str());
        last_ = now;
    }
    shown_ = true;
    std::fflush(stderr);
}

// Clearing open_ makes a second call harmless, so the destructor may follow an explicit end().
void wait_line::end() {
    if (open_)
        std::fputc('\n', stderr);
    open_ = false;
}

} // namespace zeltime
