#include "clock_server.h"

#include "clock_anchor.h"
#include "clock_registration.h"
#include "clock_server_link.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/segment_map.h"
#include "refusal_log.h"
#include "segment_slots.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zel {

namespace {

constexpr uint64_t kIdleExitNs = 3'000'000'000; // no handset for this long: exit
constexpr int kPollMs = 500;
constexpr size_t kMapSize = offsetof(handset_segment, header) + sizeof(kernel_header);
constexpr size_t kMaxHandsets = 4096;
// A connection that has not sent its registration this long after it was
// accepted is refused; at most kMaxPending wait at once, a newcomer taking
// the place of the one that waited longest, so that idle peers never keep
// a board out.
constexpr uint64_t kRegisterWaitNs = 1'000'000'000;
constexpr size_t kMaxPending = 16;

struct pending_peer {
    int connection;
    uint64_t since;
};

struct served_page {
    int connection = -1;
    size_t slot = kNoSlot; // where its segment is mapped (emu/clock/segment_slots.h)
    uint32_t board_pid = 0;
    sleep_clock_page* page = nullptr;
    // The generation whose enable change the board was told of; odd, so
    // never a real one, until the first.
    uint32_t told = UINT32_MAX;
};

// Reads the registration: its text, and the handset's segment passed with
// it (`fd`, -1 when the packet carried none). The packet's length, 0 when
// the peer closed, -1 (errno) when nothing could be read, EAGAIN when
// nothing came yet.
ssize_t receive_registration(int connection, std::string& text, int& fd) {
    fd = -1;
    char buf[64];
    iovec iov{buf, sizeof buf};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(connection, &msg, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    if (n <= 0)
        return n;
    text.assign(buf, static_cast<size_t>(n));
    const cmsghdr* c = CMSG_FIRSTHDR(&msg);
    if (c && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return n;
}

// Maps the clock page and the kernel header of a segment that is this
// user's, of the layout this server knows, with a live clock of the
// server's period, into a slot of `slots`.
void* map_segment(segment_slots& slots, int fd, uint32_t period_us, size_t& slot,
                  std::string& why) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        static_cast<size_t>(st.st_size) < sizeof(handset_segment)) {
        why = "not a handset segment of this user";
        return nullptr;
    }
    void* m = slots.map(fd, slot, why);
    if (!m)
        return nullptr;
    // Cut short from here on, the reads below see zeros and refuse it.
    const auto* seg = static_cast<const handset_segment*>(m);
    if (const std::string fault = segment_header_fault(seg->header); !fault.empty()) {
        why = "a segment " + fault;
    } else if (seg->clock.mode.load() != clock_mode::live) {
        why = "a manual clock";
    } else if (seg->clock.update_period_us != period_us) {
        why = "a clock of another update period";
    } else {
        return m;
    }
    slots.unmap(slot);
    return nullptr;
}

class clock_server {
  public:
    clock_server(std::string dir, uint32_t period_us)
        : dir_(std::move(dir)), period_us_(period_us), refusals_(dir_) {}

    bool start(std::string& error) { return slots_.reserve(kMaxHandsets, kMapSize, error); }
    void serve(int listener);

  private:
    void tick_run();
    void tick_all(std::vector<served_page>& pages);
    void take(int listener);
    bool admit(int connection);
    void refuse(int connection, const std::string& why, pid_t peer = 0);
    void expire_pending();
    void drop(int connection);
    void drop_damaged();

    const std::string dir_;
    const uint32_t period_us_;
    refusal_log refusals_;
    segment_slots slots_;               // the serve thread's
    std::vector<pending_peer> pending_; // the serve thread's: accepted, not yet registered
    std::mutex mutex_;
    std::condition_variable registered_;
    std::vector<served_page> pages_; // guarded by mutex_
};

// Asks for a cache line to be written soon; x86-64 processors without
// prefetchw take it as a no-op.
void fetch_for_write(const void* line) {
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(line)));
#else
    __builtin_prefetch(line, 1);
#endif
}

// Every page's lines asked for at once, for writing where the update
// writes: the count's line was last read by the handset's clients, and
// updating the pages one after the other would wait out each transfer in
// turn, the compare-and-swap of each holding up the next (20 pages:
// 2.0 to 1.6 µs a wake here).
void fetch_pages(const std::vector<served_page>& pages) {
    for (const served_page& p : pages) {
        fetch_for_write(&p.page->published);
        fetch_for_write(&p.page->timeline);
        __builtin_prefetch(&p.page->anchor_seq, 0);
    }
}

void clock_server::tick_all(std::vector<served_page>& pages) {
    fetch_pages(pages);
    const uint64_t now = host_mono_ns();
    for (served_page& p : pages) {
        if (clock_update_count(*p.page, now) != clock_update::needs_anchor)
            continue;
        // Once per change: the board re-anchors (and a board that does not
        // read its socket just misses the note, nothing waits on it).
        const uint32_t generation = p.page->anchor_seq.load(std::memory_order_acquire);
        if (p.told != generation) {
            p.told = generation;
            send(p.connection, &kClockReanchor, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
    }
}

// One wake-up a period for every page; asleep while there is none. Where
// the user may have a real-time priority, the lowest one keeps the wake-ups
// on time on a busy machine (a few µs each, a few percent of one core in
// all); elsewhere it runs as any other thread.
void clock_server::tick_run() {
    prctl(PR_SET_TIMERSLACK, 1UL); // wake on the period, not 50 µs after it
    const sched_param rt{sched_get_priority_min(SCHED_FIFO)};
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt);
    const uint64_t period_ns = uint64_t{period_us_} * 1000u;
    uint64_t next = host_mono_ns();
    for (;;) {
        {
            std::unique_lock guard(mutex_);
            if (pages_.empty()) {
                registered_.wait(guard, [&] { return !pages_.empty(); });
                next = host_mono_ns();
            }
            tick_all(pages_);
        }
        const uint64_t now = host_mono_ns();
        next += period_ns;
        if (next + period_ns < now) // fell behind (descheduled): do not catch up in a burst
            next = now;
        const timespec due{static_cast<time_t>(next / 1'000'000'000u),
                           static_cast<long>(next % 1'000'000'000u)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
}

// A new connection waits for its registration among the pending ones.
void clock_server::take(int listener) {
    const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0)
        return;
    if (pending_.size() >= kMaxPending) {
        refuse(pending_.front().connection, "sent no registration before others came");
        pending_.erase(pending_.begin());
    }
    pending_.push_back({c, host_mono_ns()});
}

// Serves the handset that registered on `connection`, or refuses it; false
// when its registration has not come yet.
bool clock_server::admit(int connection) {
    pid_t peer = 0;
    if (!channel_peer_is_own_user(connection, &peer)) {
        refusals_.refused("a peer of another user");
        close(connection);
        return true;
    }
    std::string text, why = "no handset segment passed";
    int fd = -1;
    const ssize_t n = receive_registration(connection, text, fd);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    void* mapping = nullptr;
    size_t slot = kNoSlot;
    if (n <= 0)
        why = "the peer closed before it registered";
    else if (parse_clock_registration(text, why) && fd >= 0)
        mapping = map_segment(slots_, fd, period_us_, slot, why);
    if (fd >= 0)
        close(fd);
    if (!mapping) {
        refuse(connection, why, peer);
        return true;
    }
    {
        std::lock_guard guard(mutex_);
        served_page p;
        p.connection = connection;
        p.slot = slot;
        p.board_pid = static_cast<handset_segment*>(mapping)->header.board_pid;
        p.page = &static_cast<handset_segment*>(mapping)->clock;
        pages_.push_back(p);
    }
    registered_.notify_one();
    send(connection, "ok", 2, MSG_DONTWAIT | MSG_NOSIGNAL);
    return true;
}

// Answers "error: WHY" and closes; the log names the peer when it is known.
void clock_server::refuse(int connection, const std::string& why, pid_t peer) {
    const std::string answer = "error: " + why;
    send(connection, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    close(connection);
    refusals_.refused(peer > 0 ? "pid " + std::to_string(peer) + ": " + why : why);
}

void clock_server::expire_pending() {
    const uint64_t now = host_mono_ns();
    while (!pending_.empty() && now - pending_.front().since >= kRegisterWaitNs) {
        refuse(pending_.front().connection, "sent no registration within " +
                                                std::to_string(kRegisterWaitNs / 1'000'000) +
                                                " ms");
        pending_.erase(pending_.begin());
    }
}

void clock_server::drop(int connection) {
    std::lock_guard guard(mutex_);
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [&](const served_page& p) { return p.connection == connection; });
    if (it == pages_.end())
        return;
    slots_.unmap(it->slot);
    close(it->connection);
    pages_.erase(it);
}

// The handsets whose segments faulted (cut short): dropped, the others
// served on.
void clock_server::drop_damaged() {
    uint64_t n;
    while (read(slots_.damage_fd(), &n, sizeof n) > 0) {
    }
    std::lock_guard guard(mutex_);
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (!slots_.damaged(it->slot)) {
            ++it;
            continue;
        }
        handset_log(dir_, "clockd",
                    "dropped the handset of board pid " + std::to_string(it->board_pid) +
                        ": its segment is damaged (cut short)");
        slots_.unmap(it->slot);
        close(it->connection);
        it = pages_.erase(it);
    }
}

// Accepts registrations, admits each once it came, and watches every
// connection for its board's close, until no handset has been registered
// for kIdleExitNs. Nothing here waits on one peer.
void clock_server::serve(int listener) {
    std::thread(&clock_server::tick_run, this).detach();
    uint64_t idle_since = host_mono_ns();
    std::vector<pollfd> polls;
    for (;;) {
        polls.assign({{listener, POLLIN, 0}, {slots_.damage_fd(), POLLIN, 0}});
        for (const pending_peer& p : pending_)
            polls.push_back({p.connection, POLLIN, 0});
        const size_t served_from = polls.size();
        {
            std::lock_guard guard(mutex_);
            for (const served_page& p : pages_)
                polls.push_back({p.connection, POLLIN, 0});
        }
        const bool idle = polls.size() == 2;
        if (!idle)
            idle_since = host_mono_ns();
        else if (host_mono_ns() - idle_since >= kIdleExitNs)
            return;
        int timeout_ms = kPollMs;
        if (!pending_.empty()) {
            const uint64_t waited = host_mono_ns() - pending_.front().since;
            timeout_ms = waited >= kRegisterWaitNs
                             ? 0
                             : static_cast<int>((kRegisterWaitNs - waited) / 1'000'000) + 1;
        }
        if (poll(polls.data(), polls.size(), timeout_ms) > 0) {
            if (polls[1].revents)
                drop_damaged();
            for (size_t i = served_from; i < polls.size(); ++i) {
                if (!polls[i].revents)
                    continue;
                char buf[16];
                const ssize_t n = recv(polls[i].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    drop(polls[i].fd);
            }
            for (size_t i = 2; i < served_from; ++i)
                if (polls[i].revents && admit(polls[i].fd))
                    pending_.erase(
                        std::find_if(pending_.begin(), pending_.end(), [&](const pending_peer& p) {
                            return p.connection == polls[i].fd;
                        }));
            if (polls[0].revents & POLLIN)
                take(listener);
        }
        expire_pending();
    }
}

// Held for the server's life; a second server for the same period fails
// to take it.
int take_server_lock(const std::string& dir, uint32_t period_us) {
    const std::string path = dir + "/" + clock_server_file(period_us, "lock");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int clock_server_run(const std::string& dir, uint32_t period_us) {
    signal(SIGPIPE, SIG_IGN);
    std::string error;
    if (!clock_server_dir_ready(dir, error)) {
        handset_log(dir, "clockd", error);
        return 1;
    }
    const int lock_fd = take_server_lock(dir, period_us);
    if (lock_fd < 0)
        return 0; // another server serves this period
    clock_server server(dir, period_us);
    if (!server.start(error)) {
        handset_log(dir, "clockd", error);
        return 1;
    }
    const std::string socket_name = clock_server_file(period_us, "sock");
    const int listener = channel_listen(dir, socket_name.c_str(), error);
    if (listener < 0) {
        handset_log(dir, "clockd", error);
        return 1;
    }
    handset_log(dir, "clockd", "pid " + std::to_string(getpid()) + " serves " + socket_name);
    server.serve(listener);
    // Whoever connects from here on finds no server and starts one.
    unlink((dir + "/" + socket_name).c_str());
    handset_log(dir, "clockd", "pid " + std::to_string(getpid()) + " idle: exits");
    _exit(0); // the tick thread sleeps for ever; nothing to tear down
}

} // namespace zel
