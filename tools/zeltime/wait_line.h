// A wait shown as it goes on, on stderr: on a terminal, what it waits for
// once in full, then one line rewritten in place that never grows wider
// than the terminal (so that it never wraps into copies of itself);
// otherwise (a pipe, a log, or among other lines) the whole line when it
// starts and then one every few seconds, so that a log of a long wait stays
// short.
#ifndef ZEL_TOOLS_ZELTIME_WAIT_LINE_H
#define ZEL_TOOLS_ZELTIME_WAIT_LINE_H

#include <chrono>
#include <string>

namespace zeltime {

class wait_line {
  public:
    // In place only when asked and stderr is a terminal.
    explicit wait_line(bool in_place = true);
    ~wait_line(); // ends a line left open on a terminal
    wait_line(const wait_line&) = delete;
    wait_line& operator=(const wait_line&) = delete;

    // The wait as it stands now, called as often as it changes: `status`
    // what it waits for and how long it has (the line kept in place),
    // `advice` what holds it and how to end it (said in full).
    void show(const std::string& status, const std::string& advice);
    // Ends the line, when one is open, before other output.
    void end();

  private:
    static constexpr std::chrono::seconds kLinePeriod{5};
    bool terminal_;
    bool open_ = false;  // a line on the terminal not yet ended
    bool shown_ = false; // a line has been written
    std::chrono::steady_clock::time_point last_;
};

// The columns of the terminal on stderr, else $COLUMNS, else 80.
int terminal_width();

// `text` cut to at most `width` characters, ending "..." when cut.
std::string fitted(const std::string& text, size_t width);

} // namespace zeltime

#endif
