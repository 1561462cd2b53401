#include "handset_members.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/number_text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zel {

const member_kind kBoardMember{kBoardLockFile, kBoardPidFile, "zel-board", "board", "a handset"};
const member_kind kDeviceManagerMember{kDevmgrLockFile, kDevmgrPidFile, "zel-devmgr",
                                       "device manager", "a device manager"};

namespace {

constexpr int kTermWaitMs = 5000;

// Called by number: the C library's own declarations of these are not
// usable from C++ everywhere we build.
int pidfd_open(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}
void pidfd_signal(int pidfd, int sig) {
    syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0);
}

constexpr int kKillWaitMs = 1000;
constexpr int kSayWaitMs = 1000; // a stop that takes longer says what it waits for

std::string proc_path(pid_t pid, const char* file) {
    return "/proc/" + std::to_string(pid) + "/" + file;
}

// Whether the process of `pidfd` is still there after `ms` (0: now).
bool still_runs(int pidfd, int ms) {
    pollfd p{pidfd, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
}

struct file_descriptor {
    int fd;
    ~file_descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// What a process is doing, for a person, from the state letter of
// /proc/PID/stat.
std::string process_state_text(pid_t pid) {
    std::ifstream in(proc_path(pid, "stat"));
    std::string stat;
    std::getline(in, stat);
    const size_t paren = stat.rfind(')'); // the name may hold blanks and ')'
    const char state =
        paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
    switch (state) {
    case 'R':
        return "running";
    case 'S':
        return "sleeping";
    case 'D':
        return "in an uninterruptible wait";
    case 'T':
        return "stopped";
    case 't':
        return "stopped in a debugger";
    case 'Z':
        return "ended, not yet reaped";
    }
    return "in state " + std::string(1, state);
}

// Whether another process holds a lock on the file open on `fd`: a shared
// lock of ours is refused then.
bool lock_is_held(int fd) {
    return flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace

handset_member::~handset_member() {
    if (pidfd_ >= 0)
        close(pidfd_);
}

handset_member::handset_member(handset_member&& other) noexcept
    : kind(other.kind), state(other.state), pid(other.pid), why(std::move(other.why)),
      pidfd_(other.pidfd_) {
    other.pidfd_ = -1;
}

void handset_member::stop(const std::function<void(const std::string&)>& waiting) {
    if (state != member_state::verified || pidfd_ < 0)
        return;
    pidfd_signal(pidfd_, SIGTERM);
    pidfd_signal(pidfd_, SIGCONT);
    bool runs = still_runs(pidfd_, kSayWaitMs);
    if (runs && waiting)
        waiting("waiting for the " + std::string(kind.who) + " (pid " + std::to_string(pid) + ", " +
                process_state_text(pid) + ") to end on SIGTERM; it is killed in " +
                std::to_string((kTermWaitMs - kSayWaitMs) / 1000) + " s");
    if (runs)
        runs = still_runs(pidfd_, kTermWaitMs - kSayWaitMs);
    if (runs) {
        pidfd_signal(pidfd_, SIGKILL);
        still_runs(pidfd_, kKillWaitMs);
    }
}

// Each descriptor of `pid` open on the lock file is looked at, and its
// fdinfo lists the locks on it ("lock:\t1: FLOCK  ADVISORY  WRITE ..."). One
// process's few descriptors, not /proc/locks: that file is read in pieces
// while locks come and go, and on a busy host an entry can slip between two
// reads.
bool holds_file_lock(pid_t pid, int fd) {
    struct stat lock {};
    if (fstat(fd, &lock) != 0)
        return false;
    const std::string fds = proc_path(pid, "fd");
    DIR* d = opendir(fds.c_str());
    if (!d)
        return false;
    bool holds = false;
    while (dirent* e = readdir(d)) {
        struct stat st {};
        const std::string name = e->d_name;
        if (name == "." || name == ".." || stat((fds + "/" + name).c_str(), &st) != 0 ||
            st.st_dev != lock.st_dev || st.st_ino != lock.st_ino)
            continue;
        std::ifstream info(proc_path(pid, "fdinfo/") + name);
        for (std::string line; !holds && std::getline(info, line);)
            holds = line.rfind("lock:", 0) == 0 && line.find(" FLOCK ") != std::string::npos &&
                    line.find(" WRITE ") != std::string::npos;
        if (holds)
            break;
    }
    closedir(d);
    return holds;
}

bool member_lock_take(int fd) {
    for (int waited_ms = 0;; ++waited_ms) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK || waited_ms == kMemberLockWaitMs)
            return false;
        // Only an exclusive holder is a member; a shared one is a look,
        // which a shared lock of our own passes.
        if (flock(fd, LOCK_SH | LOCK_NB) != 0)
            return false;
        flock(fd, LOCK_UN);
        usleep(1000);
    }
}

namespace {

// A user-mode emulator that the kernel runs for a program of another
// processor (binfmt_misc): /proc/PID/exe names the emulator, not the
// program it runs.
bool is_emulator(const std::string& exe) {
    return exe.compare(exe.rfind('/') + 1, 5, "qemu-") == 0;
}

// The program an emulator runs: its first argument, as the kernel gives it.
std::string emulated_program(pid_t pid) {
    std::ifstream in(proc_path(pid, "cmdline"), std::ios::binary);
    std::string emulator, program;
    std::getline(in, emulator, '\0');
    std::getline(in, program, '\0');
    return program;
}

} // namespace

bool process_runs(pid_t pid, const char* program, uid_t uid, std::string& why) {
    char exe[PATH_MAX];
    const ssize_t n = readlink(proc_path(pid, "exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0) {
        why = "cannot tell what pid " + std::to_string(pid) + " runs";
        return false;
    }
    std::string path(exe, static_cast<size_t>(n));
    const std::string replaced = " (deleted)"; // rebuilt while it ran
    if (path.size() > replaced.size() &&
        path.compare(path.size() - replaced.size(), replaced.size(), replaced) == 0)
        path.resize(path.size() - replaced.size());
    if (is_emulator(path))
        path = emulated_program(pid);
    if (path.substr(path.rfind('/') + 1) != program) {
        why = "pid " + std::to_string(pid) + " runs " + path + ", not " + program;
        return false;
    }
    std::ifstream status(proc_path(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        unsigned long real = 0, effective = 0;
        if (std::sscanf(line.c_str(), "Uid: %lu %lu", &real, &effective) != 2)
            continue;
        if (real == uid && effective == uid)
            return true;
        why = "pid " + std::to_string(pid) + " runs as uid " + std::to_string(effective) +
              ", not as you (uid " + std::to_string(uid) + ")";
        return false;
    }
    why = "cannot tell whose pid " + std::to_string(pid) + " is";
    return false;
}

handset_member find_member(const dir_handle& dir, const member_kind& kind) {
    handset_member m(kind);
    const file_descriptor lock{handset_own_file_open(dir, kind.lock_file)};
    if (lock.fd < 0 || !lock_is_held(lock.fd))
        return m;
    m.state = member_state::untrusted;
    const std::string& shown = dir.path();
    const std::string pid_file = handset_path(shown, kind.pid_file);
    uint32_t pid = 0;
    std::string why;
    if (!parse_u32(handset_file_line(dir, kind.pid_file), pid, why) || pid == 0 || pid > INT_MAX) {
        m.why = pid_file + " names no process";
        return m;
    }
    m.pid = static_cast<pid_t>(pid);
    // Taken first: whatever is checked below is then known to be this
    // process, if it still runs once the checks are done.
    m.pidfd_ = pidfd_open(m.pid);
    if (m.pidfd_ < 0) {
        m.why = "pid " + std::to_string(pid) + " named in " + pid_file + " does not run";
        return m;
    }
    if (!holds_file_lock(m.pid, lock.fd)) {
        m.why = "pid " + std::to_string(pid) + " named in " + pid_file + " does not hold " +
                handset_path(shown, kind.lock_file);
        return m;
    }
    if (!process_runs(m.pid, kind.program, geteuid(), m.why))
        return m;
    if (!still_runs(m.pidfd_, 0)) {
        m.state = member_state::absent; // it ended meanwhile, and its lock with it
        return m;
    }
    m.state = member_state::verified;
    m.why.clear();
    return m;
}

bool device_manager_running(const dir_handle& dir) {
    return dir && find_member(dir, kDeviceManagerMember).state == member_state::verified;
}

bool device_manager_running(const std::string& dir) {
    return device_manager_running(handset_dir_open(dir));
}

bool handset_running(const dir_handle& dir, pid_t* board_pid) {
    if (!dir)
        return false;
    const handset_member board = find_member(dir, kBoardMember);
    if (board.state != member_state::verified)
        return false;
    if (board_pid)
        *board_pid = board.pid;
    return true;
}

bool handset_running(const std::string& dir, pid_t* board_pid) {
    return handset_running(handset_dir_open(dir), board_pid);
}

} // namespace zel
