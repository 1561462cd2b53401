// Futex waits and wakes on words that may sit in shared memory (so never
// the process-private variants).
#ifndef ZEL_EMU_PLUMBING_FUTEX_H
#define ZEL_EMU_PLUMBING_FUTEX_H

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zel {

// Sleeps while *word == expected, at most `timeout` (null: no limit).
// Returns false on time-out.
inline bool futex_wait(std::atomic<uint32_t>* word, uint32_t expected,
                       const timespec* timeout = nullptr) {
    long r = syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected, timeout,
                     nullptr, 0);
    return !(r != 0 && errno == ETIMEDOUT);
}

inline void futex_wake(std::atomic<uint32_t>* word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

inline timespec ns_to_timespec(uint64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
}

} // namespace zel

#endif
