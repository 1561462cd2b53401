// Lost wakes of the interrupt lock. Its release is a plain store, which a
// taker marking the word as slept on can race; these stress the lock with
// holders that are preempted, stopped and killed inside it, and a process
// that exits with threads inside it, while takers of other threads and
// processes wait. Each scenario runs in a process of its own under a
// deadline far beyond what it needs: a waiter that is lost never runs
// again, and the scenario overruns. Every stretch also checks that it ran
// alone.
#include "attach.h"
#include "platform/vek.h"
#include "support/handset_fixture.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDeadlineSeconds = 60;

// What the processes of a scenario share: a page mapped before they fork.
struct shared_page {
    std::atomic<uint32_t> inside;     // the thread in the locked stretch
    std::atomic<uint32_t> overlaps;   // stretches that found another thread in it
    std::atomic<uint32_t> stretches;  // completed stretches, all processes
    std::atomic<uint32_t> holder_tid; // a child's thread, published once it runs
    std::atomic<uint32_t> stop;       // 1: children's loops end
};

shared_page* map_page() {
    void* p = mmap(nullptr, sizeof(shared_page), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) shared_page{};
}

uint32_t own_tid() {
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

uint32_t lock_owner() {
    return zel::segment()->lock.word.load() & zel::kLockOwnerMask;
}

void busy_ns(int64_t ns) {
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    do
        clock_gettime(CLOCK_MONOTONIC, &b);
    while ((b.tv_sec - a.tv_sec) * 1'000'000'000 + (b.tv_nsec - a.tv_nsec) < ns);
}

void sleep_us(int64_t us) {
    const timespec t{0, static_cast<long>(us * 1000)};
    nanosleep(&t, nullptr);
}

// A small generator of its own per thread: the stretches' holds vary.
struct dice {
    uint32_t x;
    uint32_t roll(uint32_t n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x % n;
    }
};

// One locked stretch: claims the shared page, holds the lock as `hold`
// says, and checks nobody else claimed it meanwhile. A holder killed in it
// leaves its claim, which the next taker overwrites.
enum class hold { none, past_spin, preempted, asleep };

void stretch(shared_page& page, uint32_t me, hold how) {
    const uint32_t held = vek_int_lock();
    page.inside.store(me, std::memory_order_relaxed);
    switch (how) {
    case hold::none:
        break;
    case hold::past_spin: // about as long as a taker spins before it sleeps
        busy_ns(25'000);
        break;
    case hold::preempted:
        sched_yield();
        break;
    case hold::asleep:
        sleep_us(100);
        break;
    }
    if (page.inside.load(std::memory_order_relaxed) != me)
        page.overlaps.fetch_add(1, std::memory_order_relaxed);
    page.stretches.fetch_add(1, std::memory_order_relaxed);
    if (held == 0)
        vek_int_free();
}

hold pick(dice& d) {
    switch (d.roll(16)) {
    case 0:
    case 1:
        return hold::past_spin;
    case 2:
        return hold::preempted;
    case 3:
        return hold::asleep;
    default:
        return hold::none;
    }
}

// `threads` threads of this process, `rounds` stretches each.
void run_takers(shared_page& page, int threads, int rounds, uint32_t seed) {
    std::vector<std::thread> team;
    for (int t = 0; t < threads; ++t)
        team.emplace_back([&page, rounds, seed, t] {
            const uint32_t me = own_tid();
            dice d{seed * 7919u + static_cast<uint32_t>(t) + 1};
            for (int r = 0; r < rounds; ++r)
                stretch(page, me, pick(d));
        });
    for (std::thread& t : team)
        t.join();
}

// Takers in a loop until page.stop, publishing one's id: the holders a
// scenario stops or kills.
[[noreturn]] void holder_child(shared_page& page, int threads) {
    std::vector<std::thread> team;
    for (int t = 0; t < threads; ++t)
        team.emplace_back([&page, t] {
            const uint32_t me = own_tid();
            page.holder_tid.store(me);
            dice d{me + static_cast<uint32_t>(t) * 31u};
            while (!page.stop.load(std::memory_order_relaxed))
                stretch(page, me, pick(d));
        });
    for (std::thread& t : team)
        t.join();
    _exit(0);
}

int wait_status(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

// Runs `scenario` in a process of its own (a process group, so that every
// process it forks can be stopped with it) and returns its complaint: ""
// when it finished and found nothing, else what it found, or that it did
// not finish within the deadline.
std::string bounded(const std::function<std::string()>& scenario) {
    int out[2];
    if (pipe(out) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        close(out[0]);
        const std::string complaint = scenario();
        (void)!write(out[1], complaint.data(), complaint.size());
        _exit(complaint.empty() ? 0 : 1);
    }
    setpgid(pid, pid);
    close(out[1]);
    std::string complaint;
    pollfd p{out[0], POLLIN, 0};
    const int64_t deadline = time(nullptr) + kDeadlineSeconds;
    char buf[256];
    for (;;) {
        const int left = static_cast<int>(deadline - time(nullptr));
        if (left <= 0 || poll(&p, 1, left * 1000) == 0) {
            kill(-pid, SIGKILL);
            complaint = "no end within " + std::to_string(kDeadlineSeconds) +
                        " s: a waiter was never woken (lock owner " + std::to_string(lock_owner()) +
                        ")";
            break;
        }
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        complaint.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    const int status = wait_status(pid);
    if (complaint.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        complaint = "the scenario's process ended with status " + std::to_string(status);
    return complaint;
}

std::string overlaps_of(const shared_page& page) {
    const uint32_t n = page.overlaps.load();
    return n == 0 ? "" : std::to_string(n) + " stretches ran beside another";
}

class VekLockWake : public ::testing::Test {
  protected:
    zel::test::handset board;
    shared_page* page = map_page();
    void TearDown() override { munmap(page, sizeof(shared_page)); }
};

TEST_F(VekLockWake, PreemptedAndSleepingHoldersLoseNoWaiterOfAnyProcess) {
    ASSERT_NE(page, nullptr);
    constexpr int kProcesses = 3, kThreads = 3, kRounds = 1500;
    EXPECT_EQ(bounded([&] {
                  std::vector<pid_t> kids;
                  for (int p = 0; p < kProcesses; ++p) {
                      const pid_t kid = fork();
                      if (kid == 0) {
                          run_takers(*page, kThreads, kRounds, static_cast<uint32_t>(p));
                          _exit(0);
                      }
                      kids.push_back(kid);
                  }
                  for (pid_t kid : kids)
                      if (wait_status(kid) != 0)
                          return std::string("a taker process failed");
                  if (page->stretches.load() != kProcesses * kThreads * kRounds)
                      return std::string("stretches went missing");
                  return overlaps_of(*page);
              }),
              "");
}

// The race itself, laid out: takers have marked the word as slept on and
// sleep, and the holder's release, having loaded the word before the mark,
// stores 0 over it and wakes nobody. The sleepers must find the free lock
// by themselves, and in every round.
TEST_F(VekLockWake, SleepersWhoseMarkARacingReleaseOverwroteFindTheLockFree) {
    ASSERT_NE(page, nullptr);
    constexpr int kRounds = 200, kSleepers = 2;
    EXPECT_EQ(bounded([&] {
                  std::atomic<uint32_t>& word = zel::segment()->lock.word;
                  for (int r = 0; r < kRounds; ++r) {
                      if (vek_int_lock() != 0)
                          return std::string("the lock was held already");
                      std::vector<std::thread> sleepers;
                      for (int t = 0; t < kSleepers; ++t)
                          sleepers.emplace_back([&] { stretch(*page, own_tid(), hold::none); });
                      while (!(word.load() & zel::kLockWaiters))
                          sleep_us(20);
                      sleep_us(static_cast<int64_t>(r % 4) * 100); // asleep by now, mostly
                      word.store(0, std::memory_order_release);
                      for (std::thread& t : sleepers)
                          t.join();
                  }
                  if (page->stretches.load() != kRounds * kSleepers)
                      return std::string("stretches went missing");
                  return overlaps_of(*page);
              }),
              "");
}

// A signaller stops and continues the holders' process at random moments,
// inside their stretches as often as not, while takers of this process go
// on.
TEST_F(VekLockWake, HoldersStoppedAtRandomLoseNoWaiter) {
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(bounded([&] {
                  const pid_t holders = fork();
                  if (holders == 0)
                      holder_child(*page, 2);
                  std::atomic<bool> done{false};
                  int stops = 0;
                  std::thread signaller([&] {
                      dice d{12345};
                      while (!done.load()) {
                          kill(holders, SIGSTOP);
                          ++stops;
                          sleep_us(d.roll(400));
                          kill(holders, SIGCONT);
                          sleep_us(d.roll(400));
                      }
                  });
                  run_takers(*page, 3, 1500, 99);
                  done = true;
                  signaller.join();
                  kill(holders, SIGCONT);
                  page->stop = 1;
                  if (wait_status(holders) != 0)
                      return std::string("the holders' process failed");
                  if (stops == 0)
                      return std::string("the holders were never stopped");
                  return overlaps_of(*page);
              }),
              "");
}

// Each round stops the holders' process while one of its threads holds
// the lock, kills it there (reaped at once, or left a zombie for the
// round), and the takers, a process of their own that waits meanwhile,
// must take the lock over and go on. The scenario's own process keeps to
// one thread, so that the holders it forks may start theirs.
TEST_F(VekLockWake, HoldersKilledInsideLoseNoWaiter) {
    ASSERT_NE(page, nullptr);
    constexpr int kKills = 20;
    EXPECT_EQ(bounded([&] {
                  const pid_t takers = fork();
                  if (takers == 0) {
                      while (!page->stop.load())
                          run_takers(*page, 2, 50, 7);
                      _exit(0);
                  }
                  const uint32_t recoveries = zel::segment()->lock.recoveries.load();
                  for (int k = 0; k < kKills; ++k) {
                      const pid_t holders = fork();
                      if (holders == 0)
                          holder_child(*page, 2);
                      // Stopped while the lock is one of its threads'.
                      for (;;) {
                          sleep_us(200);
                          kill(holders, SIGSTOP);
                          siginfo_t info{};
                          waitid(P_PID, holders, &info, WSTOPPED);
                          const uint32_t owner = lock_owner();
                          if (owner != 0 && syscall(SYS_tgkill, holders, owner, 0) == 0)
                              break;
                          kill(holders, SIGCONT);
                      }
                      kill(holders, SIGKILL);
                      if (k % 2 == 0)
                          wait_status(holders);
                      const uint32_t before = page->stretches.load();
                      while (page->stretches.load() < before + 20)
                          sleep_us(100);
                      if (k % 2 != 0)
                          wait_status(holders);
                  }
                  page->stop = 1;
                  if (wait_status(takers) != 0)
                      return std::string("the takers' process failed");
                  const uint32_t took_over = zel::segment()->lock.recoveries.load() - recoveries;
                  if (took_over != kKills)
                      return std::to_string(took_over) + " take-overs for " +
                             std::to_string(kKills) + " holders killed inside";
                  return overlaps_of(*page);
              }),
              "");
}

// A process whose main thread exits while one of its threads holds the
// lock and another waits for it: the exit ends both, and the takers of
// this process that waited take the lock over. Few rounds: each exit of a
// process under ThreadSanitizer waits a second for its threads.
TEST_F(VekLockWake, AProcessThatExitsWithThreadsInsideLosesNoWaiter) {
    ASSERT_NE(page, nullptr);
    constexpr int kRounds = 4;
    EXPECT_EQ(bounded([&] {
                  const uint32_t recoveries = zel::segment()->lock.recoveries.load();
                  for (int r = 0; r < kRounds; ++r) {
                      page->holder_tid = 0;
                      const pid_t quitter = fork();
                      if (quitter == 0) {
                          std::thread([&] {
                              vek_int_lock();
                              page->holder_tid = own_tid();
                              pause();
                          }).detach();
                          while (page->holder_tid.load() == 0)
                              sleep_us(50);
                          std::thread([] {
                              if (vek_int_lock() == 0)
                                  vek_int_free();
                          }).detach();
                          sleep_us(500);
                          exit(0);
                      }
                      while (page->holder_tid.load() == 0)
                          sleep_us(50);
                      const uint32_t before = page->stretches.load();
                      run_takers(*page, 2, 20, static_cast<uint32_t>(r));
                      const int status = wait_status(quitter);
                      if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                          return "round " + std::to_string(r) +
                                 ": the exiting process ended with " + std::to_string(status);
                      if (page->stretches.load() != before + 40)
                          return std::string("stretches went missing");
                  }
                  const uint32_t took_over = zel::segment()->lock.recoveries.load() - recoveries;
                  if (took_over != kRounds)
                      return std::to_string(took_over) + " take-overs for " +
                             std::to_string(kRounds) + " exits inside";
                  return overlaps_of(*page);
              }),
              "");
}

} // namespace
