// Processes that use the interrupt lock of the handset this test process
// is attached to, for the lock's fault tests: a query that may freeze, a
// busy client to kill, and a look at how a process is doing.
#ifndef ZEL_TESTS_SUPPORT_LOCK_CLIENTS_H
#define ZEL_TESTS_SUPPORT_LOCK_CLIENTS_H

#include <functional>
#include <sys/types.h>

namespace zel::test {

// Runs `call` in a forked process; true when that process returns within
// a bound far beyond any wait a lock may make (30 s), false when it froze
// (it is killed then).
bool returns_in_another_process(const std::function<void()>& call);
// The same for timetick_get, a query that takes the interrupt lock.
bool a_query_returns();

// Forks a process that calls time_get in a loop; returns a moment of
// chance into its loop (the caller kills and reaps it), or -1.
pid_t fork_busy_client();

// Whether `pid` is a child that died and is not reaped yet.
bool is_zombie(pid_t pid);
// Whether `pid` is stopped (by a signal or a tracer).
bool is_stopped(pid_t pid);

} // namespace zel::test

#endif
