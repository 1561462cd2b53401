#include "floor.h"

#include <stdatomic.h>

#define WAITERS 0x40000000u

struct floor_state {
    _Alignas(64) _Atomic uint32_t lock;
    _Alignas(64) uint64_t base_stamp;
    uint32_t base_tick;
};

static struct floor_state state = {0, 0x123456789ABC0000ull, 0};
static const volatile uint32_t* count_reg;
static uint32_t self;

void floor_attach(const volatile uint32_t* count, uint32_t tid) {
    count_reg = count;
    self = tid;
    state.base_tick = *count;
}

/* The paths a single thread never takes, out of line as the lock's are. */
__attribute__((noinline, cold)) static void contended(void) {
    while (atomic_load_explicit(&state.lock, memory_order_relaxed) != 0)
        ;
}
__attribute__((noinline, cold)) static void wake(void) {
    atomic_store_explicit(&state.lock, 0, memory_order_release);
}

static inline void take(void) {
    uint32_t free_word = 0;
    if (__builtin_expect(!atomic_compare_exchange_strong_explicit(&state.lock, &free_word, self,
                                                                  memory_order_acquire,
                                                                  memory_order_relaxed),
                         0))
        contended();
}

static inline void release_exchange(void) {
    if (__builtin_expect(atomic_exchange_explicit(&state.lock, 0, memory_order_release) & WAITERS,
                         0))
        wake();
}

static inline void release_store(void) {
    if (__builtin_expect(atomic_load_explicit(&state.lock, memory_order_relaxed) == self, 1))
        atomic_store_explicit(&state.lock, 0, memory_order_release);
    else
        wake();
}

static inline uint32_t read_stable(void) {
    uint32_t before = *count_reg, now = *count_reg;
    while (now != before) {
        before = now;
        now = *count_reg;
    }
    return now;
}

/* 1,200 fine units to a tick, 49,152 to a 1.25 ms period in bits 15..0. */
static inline uint64_t add_ticks(uint64_t stamp, uint32_t ticks) {
    const uint32_t sub = (uint32_t)stamp & 0xFFFFu;
    const uint64_t fine = (uint64_t)ticks * 1200u + sub;
    return stamp - sub + ((fine / 49152u) << 16) + (uint32_t)(fine % 49152u);
}

uint64_t floor_time_get_exchange(void) {
    take();
    const uint64_t stamp = state.base_stamp;
    const uint32_t now = read_stable(), base = state.base_tick;
    release_exchange();
    return add_ticks(stamp, now - base);
}

uint64_t floor_time_get_store(void) {
    take();
    const uint64_t stamp = state.base_stamp;
    const uint32_t now = read_stable(), base = state.base_tick;
    release_store();
    return add_ticks(stamp, now - base);
}

uint32_t floor_timetick_exchange(void) {
    take();
    const uint32_t now = read_stable();
    release_exchange();
    return now;
}

uint32_t floor_timetick_store(void) {
    take();
    const uint32_t now = read_stable();
    release_store();
    return now;
}

uint32_t floor_locked_instruction(void) {
    return atomic_fetch_add_explicit(&state.lock, 0, memory_order_acq_rel);
}
