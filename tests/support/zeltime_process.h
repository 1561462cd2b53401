// zeltime started in the background and read a line at a time, for the
// commands that run until stopped (notices --follow, log --follow).
#ifndef ZEL_TESTS_SUPPORT_ZELTIME_PROCESS_H
#define ZEL_TESTS_SUPPORT_ZELTIME_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace zel::test {

class zeltime_process {
  public:
    // zeltime ARGS with ZEL_HANDSET set to `handset`.
    zeltime_process(const std::string& handset, std::vector<std::string> args);
    // Interrupts it (SIGINT, as Ctrl-C does) and reaps it.
    ~zeltime_process();
    zeltime_process(const zeltime_process&) = delete;
    zeltime_process& operator=(const zeltime_process&) = delete;

    // Its next line of output, without the newline; false when none came
    // within 10 s or its output ended first.
    bool next_line(std::string& line);

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_; // read but not yet a whole line
};

} // namespace zel::test

#endif
