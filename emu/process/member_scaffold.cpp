#include "member_scaffold.h"

#include "emu/plumbing/handset_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace zel {

sigset_t member_stop_signals_take() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return stop;
}

int member_files_take(const dir_handle& dir, const std::string& shown, const member_kind& kind,
                      std::string& error) {
    const int fd = handset_file_open(dir, kind.lock_file, O_RDWR | O_CREAT);
    if (fd < 0) {
        error = "cannot open " + handset_path(shown, kind.lock_file) + ": " + strerror(errno);
        return -1;
    }
    if (!member_lock_take(fd)) {
        error = std::string(kind.running) + " already runs in " + shown;
        close(fd);
        return -1;
    }
    if (!handset_file_replace(dir, shown, kind.pid_file, std::to_string(getpid()) + "\n", error)) {
        close(fd);
        return -1;
    }
    return fd;
}

void member_say(int fd, const std::string& line) {
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    const ssize_t n = write(fd, text.data(), text.size());
    (void)n;
}

void member_report_up(int fd) {
    if (fd < 0)
        return;
    member_say(fd, "ok");
    close(fd);
}

} // namespace zel
