// time_get by 1, 2, 4 and 8 threads of this process, and by 2 and 4
// processes at once, on one live handset. Two peers run the same teams:
//
// - BM_peer_time_get_robust_mutex: the query path itself (copy the base
//   stamp, read the counter until two reads agree, read the base tick,
//   release, add the ticks after release) on the same shared record, with
//   a process-shared robust pthread mutex in place of the interrupt lock;
// - BM_peer_clock_gettime_realtime: the host's real-time clock.
//
// The figure is aggregate wall time per call (thread_team.h,
// process_team.h). The processes are forked after the handset is attached
// and the mutex made, so that every child shares both.
#include "bench_handset.h"
#include "process_team.h"
#include "thread_team.h"
#include "timeval/timeval.h"
#include "tod/time_shared.h"
#include "zel_time.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/mman.h>

namespace {

// The mutex on a cache line of its own, as the interrupt lock's word sits
// apart from the time record.
struct alignas(64) peer_mutex {
    pthread_mutex_t mutex;
};

pthread_mutex_t* make_peer_mutex() {
    void* p = mmap(nullptr, sizeof(peer_mutex), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* m = new (p) peer_mutex{};
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&m->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return &m->mutex;
}

pthread_mutex_t* peer_lock() {
    static pthread_mutex_t* const m = make_peer_mutex();
    return m;
}

// time_now_stamp with the mutex instead of the interrupt lock.
void peer_time_get(pthread_mutex_t* m, time_stamp* dst) {
    if (pthread_mutex_lock(m) == EOWNERDEAD)
        pthread_mutex_consistent(m);
    *dst = time_shared->base_stamp;
    timetick now = timetick_get_safe();
    timetick base = time_shared->base_tick;
    pthread_mutex_unlock(m);
    time_stamp_add_ticks(dst, now - base);
}

void library_loop(int64_t calls) {
    time_stamp s;
    for (int64_t i = 0; i < calls; ++i) {
        time_get(&s);
        benchmark::DoNotOptimize(s);
    }
}

void peer_mutex_loop(int64_t calls) {
    pthread_mutex_t* m = peer_lock();
    time_stamp s;
    for (int64_t i = 0; i < calls; ++i) {
        peer_time_get(m, &s);
        benchmark::DoNotOptimize(s);
    }
}

void peer_realtime_loop(int64_t calls) {
    timespec ts;
    for (int64_t i = 0; i < calls; ++i) {
        clock_gettime(CLOCK_REALTIME, &ts);
        benchmark::DoNotOptimize(ts);
    }
}

// Every contended figure runs on the live handset, the peers too: their
// counter reads and copies touch the same pages as the library's.
bool ready(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return false;
    if (!peer_lock()) {
        state.SkipWithError("cannot map shared memory for the mutex");
        return false;
    }
    return true;
}

template <void (*Loop)(int64_t)> void threads(benchmark::State& state) {
    if (ready(state))
        zel::bench::run_team_batches(state, Loop);
}

template <void (*Loop)(int64_t)> void processes(benchmark::State& state) {
    if (ready(state))
        zel::bench::run_process_batches(state, Loop);
}

// Registered by hand: the figures are named for the call and the team
// (BM_time_get/threads:8, BM_time_get/processes:4), as bench/compare reads
// them.
void register_teams(const char* name, void (*by_threads)(benchmark::State&),
                    void (*by_processes)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, by_threads)
        ->ArgName("threads")
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->Arg(8)
        ->UseManualTime();
    benchmark::RegisterBenchmark(name, by_processes)
        ->ArgName("processes")
        ->Arg(2)
        ->Arg(4)
        ->UseManualTime();
}

[[maybe_unused]] const int registered = [] {
    register_teams("BM_time_get", threads<library_loop>, processes<library_loop>);
    register_teams("BM_peer_time_get_robust_mutex", threads<peer_mutex_loop>,
                   processes<peer_mutex_loop>);
    register_teams("BM_peer_clock_gettime_realtime", threads<peer_realtime_loop>,
                   processes<peer_realtime_loop>);
    return 0;
}();

} // namespace
