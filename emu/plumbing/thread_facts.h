// What the host kernel says of a thread, from /proc: whether it runs, is
// stopped or is gone, which process it belongs to and that process's name;
// and whether a process maps the same shared object as this one. Read by a
// taker of the handset's locks whose holder keeps it waiting, and by
// whoever shows that holder (zeltime status, the board's watch of the lock).
// Slow (a few file reads); never on a fast path.
#ifndef ZEL_EMU_PLUMBING_THREAD_FACTS_H
#define ZEL_EMU_PLUMBING_THREAD_FACTS_H

#include <cstdint>
#include <string>

namespace zel {

enum class thread_run : uint8_t {
    running, // runnable, or asleep in the kernel: it goes on by itself
    stopped, // stopped by a signal or a tracer: it goes on only when continued
    gone,    // no such thread, or one that died and is not reaped yet (a zombie)
};

struct thread_facts {
    thread_run run = thread_run::gone;
    uint32_t pid = 0; // its process; 0 when not known
    std::string name; // that process's name as it set it (outside text)
};

thread_facts thread_facts_read(uint32_t tid);

enum class mapping_share : uint8_t { shares, does_not, unknown };

// Whether process `pid` maps the object that this process maps at
// `address`: the same file (device and inode), or, for private memory of
// this process, whether `pid` is this process.
mapping_share process_maps_same(uint32_t pid, const void* address);

} // namespace zel

#endif
