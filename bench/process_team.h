// Contended benchmarks across processes: n forked children run the same
// loop at once, released together through a start line in shared memory,
// and the figure is the wall time from the release to the last child's
// finish divided by all their calls (aggregate time per call), as
// thread_team.h does for threads. Forking and reaping are outside the time.
//
// Fork only after whatever the children use is set up (the live handset
// attached, the peer's mutex made): a child inherits the mappings. Children
// leave with _exit, so no static destructor of this process (the booted
// board's, say) runs in them.
#ifndef ZEL_BENCH_PROCESS_TEAM_H
#define ZEL_BENCH_PROCESS_TEAM_H

#include "thread_team.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zel::bench {

struct start_line {
    std::atomic<int> ready;
    std::atomic<int> go;
    std::atomic<uint64_t> last_finish;
};

inline start_line* shared_start_line() {
    static start_line* const line = [] {
        void* p = mmap(nullptr, sizeof(start_line), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : new (p) start_line{};
    }();
    return line;
}

// Forks n children that each run body(calls) from a common release; returns
// the nanoseconds from the release to the last finish, or 0 when a child
// could not be started or did not finish cleanly.
template <class Body> uint64_t run_processes(int n, int64_t calls, const Body& body) {
    start_line* line = shared_start_line();
    if (!line)
        return 0;
    line->ready.store(0);
    line->go.store(0);
    line->last_finish.store(0);
    std::vector<pid_t> team;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            line->ready.fetch_add(1);
            while (line->go.load(std::memory_order_acquire) == 0)
                sched_yield();
            body(calls);
            const uint64_t end = mono_ns();
            uint64_t seen = line->last_finish.load();
            while (seen < end && !line->last_finish.compare_exchange_weak(seen, end)) {
            }
            _exit(0);
        }
        team.push_back(pid);
    }
    bool clean = static_cast<int>(team.size()) == n;
    if (clean)
        while (line->ready.load() < n)
            sched_yield();
    const uint64_t start = mono_ns();
    line->go.store(1, std::memory_order_release);
    for (pid_t pid : team) {
        int status = 0;
        clean = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                clean;
    }
    return clean ? line->last_finish.load() - start : 0;
}

// The benchmark loop of a team of state.range(0) processes; register it
// with UseManualTime().
template <class Body> void run_process_batches(benchmark::State& state, const Body& body) {
    const int n = static_cast<int>(state.range(0));
    const int64_t calls = std::max<int64_t>(1, state.max_iterations / n);
    while (state.KeepRunningBatch(calls * n)) {
        const uint64_t ns = run_processes(n, calls, body);
        if (ns == 0) {
            state.SkipWithError("a child process failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
}

} // namespace zel::bench

#endif
