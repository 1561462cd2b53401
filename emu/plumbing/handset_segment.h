// The handset's shared memory: one POSIX shared-memory segment per boot,
// created zeroed by the board and mapped by every process of the handset.
// Its name is in the handset directory (file "shm.name"); halting unlinks
// it, so a process that keeps an old mapping keeps the old, dead handset
// and never writes into the next one.
//
// Page 0 is the sleep-clock register page, mapped on its own by
// get_virtual_address; everything after it is kernel and board state.
// Each region starts on its own cache line so that the clock's writes and
// the lock word never share a line with the time record. Measured (see
// bench/RESULTS.md): the lock word on the line of the base pair made
// time_get about a quarter slower at 8 threads, and on the line of the
// clock's count about a quarter slower even on one thread.
#ifndef ZEL_EMU_PLUMBING_HANDSET_SEGMENT_H
#define ZEL_EMU_PLUMBING_HANDSET_SEGMENT_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zel {

inline constexpr uint32_t kSegmentMagic = 0x485A454Cu; // "LEZH"
inline constexpr uint32_t kSegmentVersion = 5;
inline constexpr uint32_t kTickRate = 32768; // sleep-clock ticks per second

// Milliseconds to ticks, rounded up: 131,040,000 ms is 0xFFF00000 ticks.
inline uint64_t ms_to_ticks(uint64_t ms) {
    return (ms * kTickRate + 999) / 1000;
}

inline constexpr uint32_t kTickPagePhys = 0xC0100000u;
inline constexpr uint32_t kTickPageSize = 0x1000u;
inline constexpr uint32_t kTickEnable = 0x1u; // bit 0 of the control register

enum class clock_mode : uint32_t { live = 0, manual = 1 };

// The sleep-clock device. The count and control registers sit at their
// device offsets (4 and 8); the rest of the page is the emulator's own.
// Only the board and the clock server (emu/clock/clock_server.h) write the page,
// except that a driver may set the enable bit through the control register
// (the board notices within one update).
//
// count = low 32 bits of (timeline + set_offset): `timeline` is how far the
// counter has run since boot (it never goes back, and holds while the
// counter is disabled); `set_offset` moves when the count is set. Timers and
// sleeps measure the timeline, so setting the count fires nothing and
// advancing it fires everything it passes.
//
// A live count is a function of the host clock and the anchor (the host
// time and timeline of the last change, whether it counts, and the set
// offset): whoever brings it up to date computes it from the anchor, see
// emu/clock/clock_anchor.h. The count register shares one 64-bit word with the
// generation of the anchor it was computed from, so that an update from an
// anchor that has changed meanwhile fails instead of landing.
struct sleep_clock_page {
    std::atomic<uint64_t> published; // low word (offset 0): anchor generation; high word: the count
    std::atomic<uint32_t> control;   // offset 8
    uint32_t reserved1;

    alignas(64) std::atomic<uint64_t> timeline;
    std::atomic<uint32_t> set_offset;
    std::atomic<clock_mode> mode;
    // Bumped (and woken as a futex) on every change a waiter must see at
    // once: a set, an advance, an enable or disable. Live counting does not
    // bump it; waiters sleep the computed wall time instead.
    std::atomic<uint32_t> changes;
    uint32_t update_period_us; // live update granularity

    // The anchor, written by the board alone: anchor_seq is odd while it
    // changes, and even (the generation) when whole.
    alignas(64) std::atomic<uint32_t> anchor_seq;
    std::atomic<uint32_t> counting;     // 1 while the live count follows the host clock
    std::atomic<uint64_t> ref_mono_ns;  // host monotonic time of ref_timeline
    std::atomic<uint64_t> ref_timeline; // timeline at the last change

    // The count register as the library reads it (offset 4).
    uint32_t count() const {
        return static_cast<uint32_t>(published.load(std::memory_order_acquire) >> 32);
    }
};
static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(offsetof(sleep_clock_page, published) ==
              0); // count register: its high half, offset 4
static_assert(offsetof(sleep_clock_page, control) == 8);
static_assert(sizeof(sleep_clock_page) <= kTickPageSize);

enum class segment_state : uint32_t { creating = 0, up = 1, halting = 2 };

// What the device manager of this boot has got to: `status` tells a start-up
// still running from one that is done, and a boot with no device manager
// from one whose device manager has died.
enum class devmgr_phase : uint32_t { none = 0, loading = 1, up = 2 };

struct device_manager_record {
    std::atomic<uint32_t> pid;
    std::atomic<devmgr_phase> phase; // loading: its drivers' Init calls run
};

struct kernel_header {
    uint32_t magic;
    uint32_t version;
    uint32_t segment_size;
    uint32_t board_pid;
    alignas(8) uint64_t boot_id; // random, one per boot; 8-aligned for a 32-bit process too
    int64_t boot_utc_ns;         // host UTC when the timeline was 0
    std::atomic<segment_state> state;
    device_manager_record devmgr;
};

// The interrupt lock: the owner's thread id in the low 30 bits, kWaiters
// when a taker sleeps on the word, kWatched once the board's watch has
// seen this hold. Every release writes 0 and every taking a word without
// kWatched, so a word that carries it is still the hold the watch marked,
// not a later one of the same owner. See platform/linux/vek_lock.cpp and
// emu/board/lock_watch.h.
inline constexpr uint32_t kLockOwnerMask = 0x3FFFFFFFu;
inline constexpr uint32_t kLockWaiters = 0x40000000u;
inline constexpr uint32_t kLockWatched = 0x80000000u;

struct alignas(64) int_lock {
    std::atomic<uint32_t> word;
    std::atomic<uint32_t> recoveries;      // locks taken over from a dead holder
    std::atomic<uint32_t> last_dead_owner; // the holder the last take-over was from
};

// What the board's watch of the interrupt lock publishes, on a line of its
// own (readers never touch the lock's): the owner of the hold it marked
// last, and the host's monotonic time of its first look at that hold.
// `seq` is odd while the record changes. `looked_ns`, the time of its last
// look (0 before the first), is stored after that look's mark: a reader
// that loads it before the word, and finds the word unmarked, knows that
// the hold began after that look.
struct alignas(64) lock_watch_record {
    std::atomic<uint32_t> seq;
    std::atomic<uint32_t> owner;
    std::atomic<uint64_t> since_ns;
    std::atomic<uint64_t> looked_ns;
};

inline constexpr size_t kTimeSectionSize = 1024;
inline constexpr size_t kJournalSize = 64 * 1024;
inline constexpr size_t kEventsSize = 32 * 1024;
inline constexpr size_t kModemSize = 16 * 1024;
inline constexpr size_t kKernelMiscSize = 4096;

struct handset_segment {
    alignas(4096) sleep_clock_page clock;
    alignas(4096) kernel_header header;
    alignas(64) int_lock lock;
    alignas(64) lock_watch_record lock_watch;
    alignas(64) unsigned char time_section[kTimeSectionSize]; // the library's shared record
    alignas(64) unsigned char journal[kJournalSize];          // kernel notice journal
    alignas(64) unsigned char events[kEventsSize];            // kernel object namespace
    alignas(64) unsigned char modem[kModemSize];              // smem items and state entries
    alignas(64) unsigned char kernel_misc[kKernelMiscSize];   // platform clock, time zone
};
static_assert(offsetof(handset_segment, clock) == 0);

} // namespace zel

#endif
