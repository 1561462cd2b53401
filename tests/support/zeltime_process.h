// zeltime started in the background and read as it goes, for the commands
// that run until stopped (notices --follow, log --follow, boot --foreground)
// or that say something while they wait (a boot held by the handshake), so
// that a test acts on what the command has said, not after a sleep.
#ifndef ZEL_TESTS_SUPPORT_ZELTIME_PROCESS_H
#define ZEL_TESTS_SUPPORT_ZELTIME_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace zel::test {

class zeltime_process {
  public:
    enum class streams { out, out_and_err };
    // zeltime ARGS with ZEL_HANDSET set to `handset`; its stdout is read,
    // with its stderr in the same stream when asked.
    zeltime_process(const std::string& handset, std::vector<std::string> args,
                    streams read = streams::out);
    // Interrupts it (SIGINT, as Ctrl-C does) and reaps it.
    ~zeltime_process();
    zeltime_process(const zeltime_process&) = delete;
    zeltime_process& operator=(const zeltime_process&) = delete;

    // Its next line of output, without the newline; false when none came
    // within 10 s or its output ended first.
    bool next_line(std::string& line);
    // Reads until the output so far holds `text` (true), or it ends, or
    // 30 s pass.
    bool wait_for(const std::string& text);
    void signal(int sig);
    // Reads the rest of its output and reaps it: its exit status, -1 when
    // it did not exit normally.
    int finish();
    // Everything read so far.
    const std::string& output() const { return seen_; }

  private:
    // Reads what comes within `timeout_ms`; false when nothing did.
    bool read_some(int timeout_ms);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_; // read but not yet taken by next_line
    std::string seen_;    // read so far
};

} // namespace zel::test

#endif
