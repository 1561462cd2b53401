// The handset's interrupt lock around a stretch like a time query's (copy 8
// bytes of shared state), by 1, 2, 4 and 8 threads at once, beside a
// process-shared robust pthread mutex in shared memory guarding the same
// stretch. The figure is aggregate wall time per lock and release pair.
#include "bench_handset.h"
#include "platform/vek.h"
#include "thread_team.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <new>
#include <pthread.h>
#include <sys/mman.h>

namespace {

// The guarded state on a cache line of its own, apart from the mutex, as
// the time record sits apart from the interrupt lock's word.
struct shared_area {
    alignas(64) pthread_mutex_t mutex;
    alignas(64) volatile uint32_t state[2];
};

shared_area* make_area() {
    void* p = mmap(nullptr, sizeof(shared_area), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* a = new (p) shared_area{};
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&a->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    a->state[0] = 0x12345678u;
    a->state[1] = 0x9ABCDEF0u;
    return a;
}

shared_area* area() {
    static shared_area* const a = make_area();
    return a;
}

inline void copy_state(const shared_area* a) {
    uint32_t copy[2] = {a->state[0], a->state[1]};
    benchmark::DoNotOptimize(copy);
}

void BM_vek_int_lock(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    const shared_area* a = area();
    zel::bench::run_team_batches(state, [a](int64_t calls) {
        for (int64_t i = 0; i < calls; ++i) {
            const uint32_t held = vek_int_lock();
            copy_state(a);
            if (held == 0)
                vek_int_free();
        }
    });
}
BENCHMARK(BM_vek_int_lock)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime();

void BM_peer_robust_mutex(benchmark::State& state) {
    shared_area* a = area();
    if (!a) {
        state.SkipWithError("cannot map shared memory");
        return;
    }
    zel::bench::run_team_batches(state, [a](int64_t calls) {
        for (int64_t i = 0; i < calls; ++i) {
            if (pthread_mutex_lock(&a->mutex) == EOWNERDEAD)
                pthread_mutex_consistent(&a->mutex);
            copy_state(a);
            pthread_mutex_unlock(&a->mutex);
        }
    });
}
BENCHMARK(BM_peer_robust_mutex)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime();

} // namespace
