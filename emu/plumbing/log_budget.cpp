/*
 * Rations log lines by counting them in windows that are renewed only when take is called.
 */
#include "log_budget.h"

namespace zel {

std::string log_budget::take(const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    // A window opens with its first line, so quiet time before that line uses none of it.
    if (written_ == 0 || now - window_start_ >= window_) {
        window_start_ = now;
        written_ = 0;
    }
    if (written_ >= lines_) {
        ++held_back_;
        return {};
    }
    ++written_;
    std::string line = text;
    if (held_back_ > 0)
        line += " (and " + std::to_string(held_back_) + " more not logged)";
    held_back_ = 0;
    return line;
}

} // namespace zel
