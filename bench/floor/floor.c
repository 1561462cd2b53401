#include "floor.h"

#include <stdatomic.h>
#include <sys/mman.h>

#define WAITERS 0x40000000u

struct floor_state {
    _Alignas(64) _Atomic uint32_t lock;
    _Alignas(64) uint32_t stamp_low, stamp_high; /* the base pair's stamp... */
    uint32_t base_tick;                          /* ...true at this count */
    uint32_t uptime_low, uptime_high;            /* the uptime base, in ms */
};

/* Mapped at attach, as the handset's segment is, and so reached through a
 * pointer that every call loads. Not static: the compiler may take neither
 * the pointer nor the chip factor for a constant. */
struct floor_state* floor_record;
/* 300 periods of the chip clock a tick, with 18 fraction bits. */
uint32_t floor_chip_factor;
static const volatile uint32_t* count_reg;
static uint32_t self;

int floor_attach(const volatile uint32_t* count, uint32_t tid) {
    if (!floor_record) {
        void* p = mmap(0, sizeof(struct floor_state), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return 0;
        floor_record = p;
    }
    count_reg = count;
    self = tid;
    floor_chip_factor = 300u << 18;
    floor_record->stamp_low = 0x9ABC0000u;
    floor_record->stamp_high = 0x12345678u;
    floor_record->base_tick = *count;
    floor_record->uptime_low = 0x1000u;
    return 1;
}

/* The paths a single thread never takes, out of line as the lock's are. */
__attribute__((noinline, cold)) static void contended(void) {
    while (atomic_load_explicit(&floor_record->lock, memory_order_relaxed) != 0)
        ;
}
__attribute__((noinline, cold)) static void wake(void) {
    atomic_store_explicit(&floor_record->lock, 0, memory_order_release);
}

static inline void take(void) {
    uint32_t free_word = 0;
    if (__builtin_expect(!atomic_compare_exchange_strong_explicit(&floor_record->lock, &free_word,
                                                                  self, memory_order_acquire,
                                                                  memory_order_relaxed),
                         0))
        contended();
}

static inline void release_exchange(void) {
    if (__builtin_expect(
            atomic_exchange_explicit(&floor_record->lock, 0, memory_order_release) & WAITERS, 0))
        wake();
}

static inline void release_store(void) {
    if (__builtin_expect(atomic_load_explicit(&floor_record->lock, memory_order_relaxed) == self,
                         1))
        atomic_store_explicit(&floor_record->lock, 0, memory_order_release);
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

/* The stamp's arithmetic as the design has it: in 32-bit words, with no
 * 64-bit division. A u64 is two words; the elapsed ticks become fine units
 * through the chip factor (300 periods of the chip clock a tick, with 18
 * fraction bits), and a 64-bit division by a 16-bit divisor is three
 * 32-bit divisions. */
struct u64w {
    uint32_t low, high;
};

static inline uint32_t div16(struct u64w* x, uint32_t divisor) {
    const uint32_t q_high = x->high / divisor, r1 = x->high % divisor;
    const uint32_t mid = (r1 << 16) | (x->low >> 16);
    const uint32_t q_mid = mid / divisor, r2 = mid % divisor;
    const uint32_t low = (r2 << 16) | (x->low & 0xFFFFu);
    x->high = q_high;
    x->low = (q_mid << 16) | (low / divisor);
    return low % divisor;
}

static inline void add_ticks(struct u64w* stamp, uint32_t ticks) {
    const uint32_t sub = stamp->low & 0xFFFFu;
    stamp->high -= stamp->low < sub;
    stamp->low -= sub;
    const uint64_t p = (uint64_t)ticks * floor_chip_factor; /* 32 x 32 -> 64 */
    struct u64w x = {(uint32_t)(p >> 16) | ((uint32_t)(p >> 32) << 16), (uint32_t)(p >> 48)};
    x.high += x.low + sub < x.low;
    x.low += sub;
    const uint32_t fine = div16(&x, 49152u);
    x.high = (x.high << 16) | (x.low >> 16);
    x.low = (x.low << 16) | fine;
    stamp->high += x.high + (stamp->low + x.low < stamp->low);
    stamp->low += x.low;
}

static inline void to_ms(struct u64w* s) {
    const uint32_t sub = s->low & 0xFFFFu;
    s->low = (s->low >> 16) | (s->high << 16);
    s->high >>= 16;
    const uint64_t p = (uint64_t)s->low * 5u;
    s->high = (uint32_t)(p >> 32) + s->high * 5u;
    s->low = (uint32_t)p;
    const uint32_t add = sub / 9831u + 2u;
    s->high += s->low + add < s->low;
    s->low += add;
    s->low = (s->low >> 2) | (s->high << 30);
    s->high >>= 2;
}

static inline uint32_t to_secs(struct u64w s) {
    s.low = (s.low >> 21) | (s.high << 11);
    s.high >>= 21;
    div16(&s, 25u);
    return s.low;
}

/* The locked stretch of every query: the base pair (and the uptime base). */
static inline void stretch(struct u64w* stamp, uint32_t* ticks, struct u64w* uptime) {
    stamp->low = floor_record->stamp_low;
    stamp->high = floor_record->stamp_high;
    const uint32_t now = read_stable();
    *ticks = now - floor_record->base_tick;
    if (uptime) {
        uptime->low = floor_record->uptime_low;
        uptime->high = floor_record->uptime_high;
    }
}

uint64_t floor_time_get_exchange(void) {
    struct u64w stamp;
    uint32_t ticks;
    take();
    stretch(&stamp, &ticks, 0);
    release_exchange();
    add_ticks(&stamp, ticks);
    return (uint64_t)stamp.high << 32 | stamp.low;
}

uint64_t floor_time_get_store(void) {
    struct u64w stamp;
    uint32_t ticks;
    take();
    stretch(&stamp, &ticks, 0);
    release_store();
    add_ticks(&stamp, ticks);
    return (uint64_t)stamp.high << 32 | stamp.low;
}

uint64_t floor_time_get_ms_exchange(void) {
    struct u64w stamp;
    uint32_t ticks;
    take();
    stretch(&stamp, &ticks, 0);
    release_exchange();
    add_ticks(&stamp, ticks);
    to_ms(&stamp);
    return (uint64_t)stamp.high << 32 | stamp.low;
}

uint32_t floor_time_get_secs_exchange(void) {
    struct u64w stamp;
    uint32_t ticks;
    take();
    stretch(&stamp, &ticks, 0);
    release_exchange();
    add_ticks(&stamp, ticks);
    return to_secs(stamp);
}

uint64_t floor_time_get_uptime_ms_exchange(void) {
    struct u64w stamp, base;
    uint32_t ticks;
    take();
    stretch(&stamp, &ticks, &base);
    release_exchange();
    add_ticks(&stamp, ticks);
    to_ms(&stamp);
    stamp.high -= base.high + (stamp.low < base.low);
    stamp.low -= base.low;
    return (uint64_t)stamp.high << 32 | stamp.low;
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
    return atomic_fetch_add_explicit(&floor_record->lock, 0, memory_order_acq_rel);
}
