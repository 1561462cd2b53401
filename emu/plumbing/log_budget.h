// How much a server writes to the handset's log about what its peers do
// wrong: at most a number of lines in each window of time, so that a peer
// flooding a channel with bad packets cannot fill the log. What is held
// back is counted and said with the next line let through.
#ifndef ZEL_EMU_PLUMBING_LOG_BUDGET_H
#define ZEL_EMU_PLUMBING_LOG_BUDGET_H

#include <chrono>
#include <string>

namespace zel {

class log_budget {
  public:
    log_budget(unsigned lines, std::chrono::milliseconds window) : lines_(lines), window_(window) {}

    // The line to write for `text` now, with the count of those held back
    // before it when there were any; empty when the budget is spent. Not
    // for use by two threads at once: one budget per serving thread.
    std::string take(const std::string& text);

  private:
    const unsigned lines_;
    const std::chrono::milliseconds window_;
    std::chrono::steady_clock::time_point window_start_{};
    unsigned written_ = 0;   // in the current window
    unsigned held_back_ = 0; // since the last line written
};

} // namespace zel

#endif
