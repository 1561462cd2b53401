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
//
// A 32-bit processor built with a 64-bit time_t has two futex calls: the
// old one reads a timespec of two 32-bit words, which a 64-bit timespec
// is not, so the wait goes to the time64 call with the kernel's layout of
// it (two 64-bit words).
inline bool futex_wait(std::atomic<uint32_t>* word, uint32_t expected,
                       const timespec* timeout = nullptr) {
    auto* const address = reinterpret_cast<uint32_t*>(word);
#if defined(SYS_futex_time64)
    if constexpr (sizeof(time_t) == 8 && sizeof(long) == 4) {
        struct {
            int64_t tv_sec, tv_nsec;
        } wide{}, *limit = nullptr;
        if (timeout) {
            wide = {timeout->tv_sec, timeout->tv_nsec};
            limit = &wide;
        }
        const long r = syscall(SYS_futex_time64, address, FUTEX_WAIT, expected, limit, nullptr, 0);
        return !(r != 0 && errno == ETIMEDOUT);
    }
#endif
    const long r = syscall(SYS_futex, address, FUTEX_WAIT, expected, timeout, nullptr, 0);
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
