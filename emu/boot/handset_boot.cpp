#include "handset_boot.h"

#include "emu/board/board_args.h"
#include "emu/devmgr/device_manager.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/segment_map.h"
#include "emu/process/detached_spawn.h"
#include "emu/process/handset_members.h"
#include "emu/process/install_layout.h"
#include "emu/process/lib_install.h"
#include "emu/view/handset_status.h"
#include "hive_seed.h"
#include "segment_leftover.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zel {

namespace {

constexpr int kBoardWaitMs = 10000;
constexpr int kWaitSliceMs = 250;

std::vector<std::string> board_args(const boot_request& r) {
    board_start start;
    start.options = r.board;
    // The boot installs the modules itself, while the board starts.
    start.options.install_modules = false;
    start.options.library_source.clear();
    std::vector<std::string> a{r.bin_dir + "/zel-board"};
    const std::vector<std::string> options = board_args_write(start);
    a.insert(a.end(), options.begin(), options.end());
    return a;
}

enum class readiness { ready, failed, still_waiting };

// Reads the first line a starting process writes to its ready pipe within
// `wait_ms`, calling `waiting` between slices of the wait; one that returns
// false ends the wait there, as if its time were up.
readiness wait_ready(int fd, int wait_ms, std::string& error, const char* who,
                     const std::function<bool()>& waiting) {
    pollfd p{fd, POLLIN, 0};
    std::string got;
    char buf[512];
    int waited_ms = 0;
    while (got.find('\n') == std::string::npos) {
        const int ready = poll(&p, 1, std::min(kWaitSliceMs, wait_ms - waited_ms));
        if (ready == 0 && waited_ms + kWaitSliceMs < wait_ms) {
            waited_ms += kWaitSliceMs;
            if (!waiting || waiting())
                continue;
            error.clear();
            return readiness::still_waiting;
        }
        if (ready <= 0) {
            error = std::string("the ") + who + " did not come up within " +
                    std::to_string(wait_ms / 1000) + " s";
            return readiness::still_waiting;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    if (got.rfind("ok\n", 0) == 0)
        return readiness::ready;
    error = got.empty() ? std::string("the ") + who + " could not start (see the handset's log)"
                        : got.substr(0, got.find('\n'));
    return readiness::failed;
}

// The modules going into DIR/lib on a thread of the boot's, while the board
// execs and starts (it would install them only once it runs); the board is
// told that they are in, and the lines it would have logged are logged once
// they are. Made once the boot's processes are forked: a child forked
// beside a running thread exits, under the thread sanitizer, with a report
// of that thread, which fails the start.
class module_install {
  public:
    module_install(const boot_request& r, const dir_handle& dir)
        : copying_([this, &r, &dir] {
              const std::string from = r.board.library_source.empty() ? library_dir_of(r.bin_dir)
                                                                      : r.board.library_source;
              installed_ = install_libraries(dir, r.board.dir, from, problems_);
          }),
          dir_(r.board.dir) {}
    // Before the device manager loads anything. False, with the first
    // module that could not be installed and why in `error`: without its
    // modules the handset's time service cannot start.
    bool finish(std::string& error) {
        if (copying_.joinable()) {
            copying_.join();
            log_installed_libraries(dir_, installed_, problems_);
        }
        if (problems_.empty())
            return true;
        error = problems_.front();
        if (problems_.size() > 1)
            error += " (and " + std::to_string(problems_.size() - 1) + " more: see the log)";
        return false;
    }

  private:
    std::vector<std::string> installed_, problems_;
    std::jthread copying_;
    std::string dir_;
};

// A process of the handset on its way up: the intermediate child that
// starts it and the read end of its ready pipe.
struct launch {
    pid_t intermediate = -1;
    int ready = -1;
    std::string program;
    launch() = default;
    launch(const launch&) = delete;
    launch& operator=(const launch&) = delete;
    ~launch() {
        spawn_detached_end(intermediate);
        if (ready >= 0)
            close(ready);
    }
};

// Starts `args` detached with a ready pipe (and `pass_fd` open in it, -1 for
// none) and returns at once; its output goes to the handset's log, opened
// through the checked directory `dir`.
void launch_process(std::vector<std::string> args, const dir_handle& dir, int pass_fd, launch& p) {
    p.program = args[0];
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return;
    args.insert(args.end(), {"--ready-fd", std::to_string(pipe_fds[1])});
    std::vector<int> keep{pipe_fds[1]};
    if (pass_fd >= 0)
        keep.push_back(pass_fd);
    // The log is reached through the checked directory's handle, which the
    // child still holds when it opens it.
    p.intermediate = spawn_detached_begin(args, dir.at(kLogFile), keep);
    close(pipe_fds[1]);
    p.ready = pipe_fds[0];
}

// Waits up to kBoardWaitMs for a launched process that failed to end: its
// ready pipe closes with it.
void await_end(const launch& p) {
    pollfd end{p.ready, POLLIN, 0};
    char buf[512];
    while (p.ready >= 0 && poll(&end, 1, kBoardWaitMs) > 0 && read(p.ready, buf, sizeof buf) > 0) {
    }
}

// Waits up to `wait_ms` for the first line of a launched process, calling
// `waiting` between slices of the wait. One that says it failed is gone
// when this returns.
readiness await_process(launch& p, int wait_ms, std::string& error, const char* who,
                        const std::function<bool()>& waiting = {}) {
    const bool spawned = spawn_detached_end(p.intermediate) && p.ready >= 0;
    p.intermediate = -1;
    if (!spawned) {
        error = "cannot start " + p.program;
        return readiness::failed;
    }
    const readiness r = wait_ready(p.ready, wait_ms, error, who, waiting);
    if (r == readiness::failed)
        await_end(p);
    return r;
}

// Tells a device manager started with --wait-fd that its next step may
// begin; one that is gone says why on its ready pipe.
void tell(int fd, char step) {
    ssize_t n = send(fd, &step, 1, MSG_NOSIGNAL);
    (void)n;
}

// Waits for the device manager, the driver's start-up in it, and says how
// far the start-up got when it still waits after r.startup_wait_ms.
readiness await_startup(const boot_request& r, launch& devmgr, std::string& error,
                        std::string* note) {
    segment_mapping handset = segment_map(r.board.dir);
    const auto phase = [&] {
        return handset.segment ? startup_phase_read(*handset.segment) : startup_phase{};
    };
    // On a manual clock a silent modem's handshake waits for ticks that
    // only the user can give: nothing changes by waiting longer.
    const bool held_until_told = r.board.mode == clock_mode::manual && r.board.modem.silent;
    const auto waiting = [&] {
        const startup_phase now = phase();
        if (r.on_wait)
            r.on_wait(now);
        return !(held_until_told && now.step == startup_step::handshake && now.waited_known);
    };
    const readiness started =
        await_process(devmgr, r.startup_wait_ms, error, "device manager", waiting);
    const startup_phase last = phase();
    segment_unmap(handset);
    if (started == readiness::still_waiting) {
        // The driver's start-up holds the device manager (in the handshake,
        // as a rule); the handset runs and answers once the start-up ends.
        if (note)
            *note =
                last.step == startup_step::none
                    ? std::string("the handset runs; the driver's start-up goes on: see "
                                  "`zeltime status`")
                    : std::string("the handset runs; its start-up still waits") +
                          (last.step == startup_step::handshake
                               ? " for the modem's handshake (" + handshake_wait_text(last) + ")"
                               : std::string(" (") + startup_step_name(last.step) + ")") +
                          ": see `zeltime status`";
        error.clear();
    }
    return started;
}

// The whole handset, in the directory checked in `dir`. The device manager
// starts beside the board and waits on a channel of its own: it reads its
// drivers from the registry once the hive is seeded (here, meanwhile) and
// loads them once the board is up, so that its start overlaps the board's
// instead of following it.
bool boot_whole(const boot_request& r, const dir_handle& dir, std::string& error,
                std::string* note) {
    int go[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go) != 0) {
        error = std::string("cannot make a socket pair: ") + strerror(errno);
        return false;
    }
    launch board, devmgr;
    launch_process(board_args(r), dir, -1, board);
    launch_process(
        {r.bin_dir + "/zel-devmgr", "--handset", r.board.dir, "--wait-fd", std::to_string(go[0])},
        dir, go[0], devmgr);
    close(go[0]);
    module_install modules(r, dir); // after the forks: their children copy no thread
    std::string hive_error;
    const bool hive_ok = hive_open_or_seed(
        r.board.dir, r.etc_dir.empty() ? registry_dir_of(r.bin_dir) : r.etc_dir, hive_error);
    if (hive_ok)
        tell(go[1], kDevmgrStepRegistry);
    const bool board_up = await_process(board, kBoardWaitMs, error, "board") == readiness::ready;
    std::string modules_error;
    const bool modules_ok = modules.finish(modules_error);
    const bool ready = board_up && hive_ok && modules_ok;
    if (ready)
        tell(go[1], kDevmgrStepBoard);
    close(go[1]); // a device manager that was not told to go on ends
    // Modules that do not fit take the room that the board's files then
    // lack: theirs is the reason that says what to free.
    if (!modules_ok)
        error = modules_error;
    if (!board_up) {
        await_end(devmgr);
        return false;
    }
    if (ready && await_startup(r, devmgr, error, note) != readiness::failed)
        return true;
    if (!ready) {
        if (modules_ok)
            error = hive_error;
        await_end(devmgr);
    }
    std::string ignored;
    handset_halt(r.board.dir, ignored);
    return false;
}

} // namespace

bool handset_boot(const boot_request& r, std::string& error, std::string* note) {
    if (mkdir(r.board.dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + r.board.dir + ": " + strerror(errno);
        return false;
    }
    // Another user who can write the directory could put a hive or modules
    // of their own there: refused, never repaired. One that is only
    // readable by others is made this user's alone.
    const dir_handle dir = handset_dir_open(r.board.dir, error);
    if (!dir)
        return false;
    fchmod(dir.fd(), 0700);
    if (find_member(dir, kBoardMember).state != member_state::absent ||
        find_member(dir, kDeviceManagerMember).state != member_state::absent) {
        const handset_status st = handset_status_read(dir);
        error =
            st.problem.empty()
                ? "a handset already runs in " + r.board.dir + "; " + halt_first_hint(r.board.dir)
                : "a handset was left half-running in " + r.board.dir + ": " + st.problem;
        return false;
    }
    if (!r.board_only)
        return boot_whole(r, dir, error, note);
    launch board;
    launch_process(board_args(r), dir, -1, board);
    module_install modules(r, dir);
    const bool up = await_process(board, kBoardWaitMs, error, "board") == readiness::ready;
    if (modules.finish(error))
        return up;
    std::string ignored;
    if (up)
        handset_halt(r.board.dir, ignored);
    return false;
}

halt_outcome handset_stop(const std::string& dir, std::string& error,
                          const std::function<void(const std::string&)>& waiting) {
    const dir_handle d = handset_dir_open(dir, error);
    if (!d)
        return faccessat(AT_FDCWD, dir.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0
                   ? halt_outcome::refused
                   : halt_outcome::none_ran;
    // Both are found before either is stopped: the device manager's end
    // does not free the board's lock, but it is one look at the directory.
    handset_member devmgr = find_member(d, kDeviceManagerMember);
    handset_member board = find_member(d, kBoardMember);
    devmgr.stop(waiting);
    board.stop(waiting);
    // A board that was killed leaves its shared memory behind; one whose
    // lock is held by a process that did not pass may still use it.
    if (board.state != member_state::untrusted)
        remove_leftover_segment(d);
    for (const handset_member* m : {&devmgr, &board})
        if (m->state == member_state::untrusted) {
            error = std::string("left the ") + m->kind.who + " of " + dir + " alone: " + m->why;
            return halt_outcome::refused;
        }
    if (devmgr.state == member_state::absent && board.state == member_state::absent) {
        error = "no handset runs in " + dir;
        return halt_outcome::none_ran;
    }
    return halt_outcome::halted;
}

bool handset_halt(const std::string& dir, std::string& error) {
    return handset_stop(dir, error) == halt_outcome::halted;
}

} // namespace zel
