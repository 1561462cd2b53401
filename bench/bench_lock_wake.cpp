// How soon a taker that sleeps behind the interrupt lock runs again once
// the holder lets go, beside a process-shared robust pthread mutex. Each
// iteration is one hand-over: the holder waits until the taker sleeps (for
// the lock, until the word is marked as slept on; the mutex's waiters bit
// is not visible, so the taker is given the same time), reads the clock,
// releases, and the taker reads the clock once it holds the lock. The time
// is the mean hand-over; the counters its median, p99, p99.9 and worst, in
// µs.
#include "attach.h"
#include "bench_handset.h"
#include "platform/vek.h"
#include "thread_team.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace {

constexpr int kHandOvers = 2000;
// How long the taker has been asleep when the holder lets go.
constexpr uint64_t kAsleepNs = 100'000;

void sleep_ns(uint64_t ns) {
    const timespec t{0, static_cast<long>(ns)};
    nanosleep(&t, nullptr);
}

// One taker thread, handed a round at a time: it takes with `take` and
// reports when it held the lock; `until_asleep` is the holder's wait.
template <typename Take, typename Free, typename Asleep>
void hand_overs(benchmark::State& state, Take take, Free free, Asleep until_asleep) {
    std::atomic<int> round{0};
    std::atomic<uint64_t> got_at{0};
    std::thread taker([&] {
        for (int r = 1; r <= kHandOvers; ++r) {
            while (round.load(std::memory_order_acquire) < r)
                sched_yield();
            take();
            got_at.store(zel::bench::mono_ns(), std::memory_order_release);
            free();
        }
    });
    std::vector<double> us;
    us.reserve(kHandOvers);
    int r = 0;
    for (auto _ : state) {
        take();
        got_at.store(0, std::memory_order_relaxed);
        round.store(++r, std::memory_order_release);
        until_asleep();
        const uint64_t let_go = zel::bench::mono_ns();
        free();
        uint64_t got;
        while ((got = got_at.load(std::memory_order_acquire)) == 0)
            sched_yield();
        const double ns = static_cast<double>(got - let_go);
        state.SetIterationTime(ns / 1e9);
        us.push_back(ns / 1e3);
    }
    taker.join();
    std::sort(us.begin(), us.end());
    auto at = [&](double q) {
        return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = us.back();
}

void BM_int_lock_wake(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    std::atomic<uint32_t>& word = zel::segment()->lock.word;
    hand_overs(
        state, [] { vek_int_lock(); }, [] { vek_int_free(); },
        [&] {
            while (!(word.load(std::memory_order_relaxed) & zel::kLockWaiters))
                sched_yield();
            sleep_ns(kAsleepNs);
        });
}
BENCHMARK(BM_int_lock_wake)->Iterations(kHandOvers)->UseManualTime();

pthread_mutex_t* robust_mutex() {
    void* p = mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* m = new (p) pthread_mutex_t;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    return m;
}

void BM_peer_robust_mutex_wake(benchmark::State& state) {
    static pthread_mutex_t* const m = robust_mutex();
    if (!m) {
        state.SkipWithError("cannot map shared memory");
        return;
    }
    // The lock's taker spins about 30 µs before it sleeps; the mutex's
    // sleeps at once, and gets the same time in all.
    hand_overs(
        state,
        [] {
            if (pthread_mutex_lock(m) == EOWNERDEAD)
                pthread_mutex_consistent(m);
        },
        [] { pthread_mutex_unlock(m); }, [] { sleep_ns(kAsleepNs + 30'000); });
}
BENCHMARK(BM_peer_robust_mutex_wake)->Iterations(kHandOvers)->UseManualTime();

} // namespace
