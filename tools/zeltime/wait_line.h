// A wait shown as it goes on, on stderr: on a terminal one line rewritten in
// place; otherwise (a pipe, a log) a line when it starts and then one every
// few seconds, so that a log of a long wait stays short.
#ifndef ZEL_TOOLS_ZELTIME_WAIT_LINE_H
#define ZEL_TOOLS_ZELTIME_WAIT_LINE_H

#include <chrono>
#include <string>

namespace zeltime {

class wait_line {
  public:
    wait_line();
    ~wait_line(); // ends a line left open on a terminal
    wait_line(const wait_line&) = delete;
    wait_line& operator=(const wait_line&) = delete;

    // The wait as it stands now; called as often as it changes.
    void show(const std::string& text);
    // Ends the line, when one is open, before other output.
    void end();

  private:
    static constexpr std::chrono::seconds kLinePeriod{5};
    bool terminal_;
    bool open_ = false;  // a line on the terminal not yet ended
    bool shown_ = false; // a line has been written
    std::chrono::steady_clock::time_point last_;
};

} // namespace zeltime

#endif
