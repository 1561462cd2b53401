#include "foreground.h"

#include "command.h"
#include "emu/plumbing/handset_dir.h"
#include "tools/drive/startup_wait.h"
#include "wait_line.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace zeltime {

namespace {

// The handset's log from where it stood before the boot: the lines of this
// boot only.
class log_tail {
  public:
    explicit log_tail(const std::string& path) : path_(path) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0)
            offset_ = st.st_size;
    }
    // Prints the whole lines written since the last call.
    void print_new() {
        std::ifstream in(path_);
        if (!in || !in.seekg(offset_))
            return;
        std::string line;
        while (std::getline(in, line) && !in.eof()) {
            std::printf("%s\n", line.c_str());
            offset_ += static_cast<std::streamoff>(line.size() + 1);
        }
        std::fflush(stdout);
    }

  private:
    std::string path_;
    std::streamoff offset_ = 0;
};

// Waits up to `ms` for one of `signals`; the signal, or 0.
int wait_signal(const sigset_t& signals, long ms) {
    const timespec wait{ms / 1000, (ms % 1000) * 1'000'000};
    const int sig = sigtimedwait(&signals, nullptr, &wait);
    return sig > 0 ? sig : 0;
}

} // namespace

void run_foreground(zel::boot_request r) {
    // Taken as they come, also during the boot: a Ctrl-C then halts the
    // handset once it is up, rather than leave it half-started.
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stop, sig);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    const std::string& dir = r.board.dir;
    log_tail log(zel::handset_path(dir, zel::kLogFile));
    // Among the log's lines the wait is a line every few seconds.
    wait_line shown(false);
    r.on_wait = [&log, &shown](const zel::startup_phase& phase) {
        log.print_new();
        if (const startup_wait w = startup_wait_text(phase); !w.status.empty())
            shown.show(w.status, w.advice);
    };
    std::string error, note;
    if (!zel::handset_boot(r, error, &note)) {
        log.print_new();
        fail(error, failure_kind::boot);
    }
    log.print_new();
    std::printf("handset up in %s; Ctrl-C halts it\n", dir.c_str());
    if (!note.empty())
        std::printf("%s\n", note.c_str());
    std::fflush(stdout);
    int sig = 0;
    const zel::dir_handle watched = zel::handset_dir_open(dir);
    while (!(sig = wait_signal(stop, 200))) {
        log.print_new();
        if (!zel::handset_running(watched) && !zel::device_manager_running(watched)) {
            std::printf("the handset in %s was halted from elsewhere\n", dir.c_str());
            return;
        }
    }
    std::printf("%s: halting the handset\n", strsignal(sig));
    std::fflush(stdout);
    if (!zel::handset_halt(dir, error))
        fail(error);
    log.print_new();
    std::printf("halted %s\n", dir.c_str());
}

} // namespace zeltime
