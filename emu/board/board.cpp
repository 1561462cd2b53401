#include "board.h"

#include "board_requests.h"
#include "emu/clock/clock_server_link.h"
#include "emu/clock/sleep_clock_device.h"
#include "emu/modem/modem.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/handset_shm_name.h"
#include "emu/plumbing/local_channel.h"
#include "emu/process/detached_spawn.h"
#include "emu/process/handset_members.h"
#include "emu/process/lib_install.h"
#include "emu/process/member_scaffold.h"
#include "lock_watch.h"
#include "radio_source.h"
#include "segment_cut.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zel {

namespace {

// To whoever started the board: its ready pipe, or stdout in the foreground.
void say(int fd, const std::string& line) {
    member_say(fd < 0 ? STDOUT_FILENO : fd, line);
}

int64_t host_utc_ns() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct segment_owner {
    std::string name;
    handset_segment* seg = nullptr;
    int fd = -1; // kept open: a clock server maps the clock page from it
    ~segment_owner() {
        if (seg)
            munmap(seg, sizeof(handset_segment));
        if (fd >= 0)
            close(fd);
        if (!name.empty())
            shm_unlink(name.c_str());
    }
};

bool create_segment(segment_owner& owner, std::string& error) {
    std::random_device rd;
    const uint64_t boot_id = (uint64_t{rd()} << 32) | rd();
    const std::string name = handset_shm_name(boot_id);
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::string("cannot create shared memory: ") + strerror(errno);
        return false;
    }
    owner.name = name;
    owner.fd = fd;
    // A new object reads as zeros: the record is zero at every boot.
    if (ftruncate(fd, sizeof(handset_segment)) != 0) {
        error = std::string("cannot size shared memory: ") + strerror(errno);
        return false;
    }
    void* p = mmap(nullptr, sizeof(handset_segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        error = std::string("cannot map shared memory: ") + strerror(errno);
        return false;
    }
    owner.seg = static_cast<handset_segment*>(p);
    kernel_header& h = owner.seg->header;
    h.magic = kSegmentMagic;
    h.version = kSegmentVersion;
    h.segment_size = sizeof(handset_segment);
    h.board_pid = static_cast<uint32_t>(getpid());
    h.boot_id = boot_id;
    return true;
}

void remove_files(const dir_handle& dir) {
    for (const char* name : {kShmNameFile, kBoardPidFile, kBoardSocket, kRadioSocket})
        unlinkat(dir.fd(), name, 0);
}

std::string clock_server_dir(const board_options& o) {
    if (o.clock_server.empty())
        return clock_server_dir_from_env();
    return o.clock_server == kClockServerOff ? std::string() : o.clock_server;
}

const char* mode_name(clock_mode m) {
    return m == clock_mode::live ? "live" : "manual";
}

} // namespace

int board_run(const board_options& o, int ready_fd) {
    const sigset_t stop_signals = member_stop_signals_take();

    std::string error;
    mkdir(o.dir.c_str(), 0700);
    const dir_handle dir = handset_dir_open(o.dir, error); // also when started without zeltime boot
    if (!dir) {
        say(ready_fd, error);
        return 1;
    }
    // A second board in the same directory fails to take the lock.
    const int lock_fd = member_files_take(dir, o.dir, kBoardMember, error);
    if (lock_fd < 0) {
        say(ready_fd, error);
        return 1;
    }
    // Where this boot's lines begin: `zeltime log` readers look for it. A
    // handset whose log cannot be written would run with nothing to say
    // what it did.
    if (!handset_log_written(o.dir, "boot", "-- board pid " + std::to_string(getpid()) + " --",
                             error)) {
        say(ready_fd, error);
        unlinkat(dir.fd(), kBoardPidFile, 0);
        return 1;
    }
    // The modules are copied while the rest of the board comes up: nothing
    // loads them before it is up.
    std::vector<std::string> problems;
    std::vector<std::string> installed;
    std::jthread install;
    if (o.install_modules)
        install = std::jthread([&] {
            installed = install_libraries(
                dir, o.dir, o.library_source.empty() ? default_library_source() : o.library_source,
                problems);
        });
    segment_owner owner;
    if (!create_segment(owner, error)) {
        say(ready_fd, error);
        return 1;
    }
    handset_segment& seg = *owner.seg;
    segment_cut_watch(&seg, sizeof seg);
    seg.header.boot_utc_ns = host_utc_ns();
    auto clock = std::make_unique<sleep_clock_device>(
        seg.clock, o.mode, o.initial_count, o.clock_enabled, o.update_period_us,
        clock_server_place{clock_server_dir(o), own_program_dir(), o.dir, owner.fd});
    auto modem = std::make_unique<modem_device>(seg, o.dir, o.modem);
    if (!modem->start(error)) {
        say(ready_fd, error);
        return 1;
    }
    auto radio = std::make_unique<radio_source>(o.dir);
    if (!radio->start(error)) {
        say(ready_fd, error);
        return 1;
    }
    board_parts parts{o.dir, clock.get(), modem.get(), radio.get()};
    int listener = channel_listen(o.dir, kBoardSocket, error);
    if (listener < 0) {
        say(ready_fd, error);
        return 1;
    }
    std::thread server([&] {
        channel_accept_loop(listener, [&](const std::string& r) { return board_answer(parts, r); });
    });
    const lock_watch watch(seg, o.dir);
    // Without its modules the handset's time service cannot start, and
    // without shm.name no process can reach the handset.
    std::string failure;
    if (o.install_modules) {
        install.join();
        log_installed_libraries(o.dir, installed, problems);
        if (!problems.empty())
            failure = problems.front();
    }
    seg.header.state.store(segment_state::up);
    if (failure.empty()) // says why in `failure` when it cannot be written
        handset_file_replace(dir, o.dir, kShmNameFile, owner.name + "\n", failure);
    if (!failure.empty()) {
        say(ready_fd, failure);
        shutdown(listener, SHUT_RDWR);
        close(listener);
        server.join();
        remove_files(dir);
        return 1;
    }
    handset_log(o.dir, "board",
                std::string("booted: ") + mode_name(o.mode) + " clock, count " +
                    std::to_string(o.initial_count) +
                    (o.clock_enabled ? ", enabled" : ", disabled") + ", update every " +
                    std::to_string(seg.clock.update_period_us) + " us");
    if (ready_fd < 0)
        say(ready_fd, "handset up in " + o.dir);
    member_report_up(ready_fd);

    int sig = 0;
    sigwait(&stop_signals, &sig);
    seg.header.state.store(segment_state::halting);
    handset_log(o.dir, "board", std::string("halting on ") + strsignal(sig));
    shutdown(listener, SHUT_RDWR);
    close(listener);
    server.join(); // returns once no board request is being answered
    radio.reset();
    modem.reset();
    clock.reset();
    remove_files(dir);
    handset_log(o.dir, "board", "halted");
    close(lock_fd);
    return 0;
}

} // namespace zel
