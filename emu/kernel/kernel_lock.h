// The kernel's own lock over its tables in the handset segment (the object
// namespace, the time zone): a futex word holding the owner's thread id,
// shared by every process of the handset.
//
// It is not the executive layer's interrupt lock: the library may hold
// that lock when it calls into the kernel, and the kernel never takes it.
// Stretches under this lock are short scans and copies; they never wait
// for anything but this lock and make no system call but the futex's.
// It does not nest.
//
// Like the interrupt lock it is robust: a taker that has slept a slice
// without the owner changing judges the owner by lock_owner_dead
// (emu/plumbing/lock_owner.h) and takes the lock over from a dead one, a
// zombie or a thread of no process of this handset (whatever the dead one
// had half done stays half done; the tables are kept so that this is
// harmless). A stopped owner is waited for.
#ifndef ZEL_EMU_KERNEL_KERNEL_LOCK_H
#define ZEL_EMU_KERNEL_KERNEL_LOCK_H

#include <atomic>
#include <cstdint>

namespace zel {

struct kernel_lock {
    std::atomic<uint32_t> owner;   // thread id of the holder, 0 when free
    std::atomic<uint32_t> waiters; // takers asleep on `owner`
};

void kernel_lock_take(kernel_lock& lock);
void kernel_lock_give(kernel_lock& lock);

// Holds the lock for a scope.
class kernel_lock_held {
  public:
    explicit kernel_lock_held(kernel_lock& lock) : lock_(lock) { kernel_lock_take(lock_); }
    ~kernel_lock_held() { kernel_lock_give(lock_); }
    kernel_lock_held(const kernel_lock_held&) = delete;
    kernel_lock_held& operator=(const kernel_lock_held&) = delete;

  private:
    kernel_lock& lock_;
};

} // namespace zel

#endif
