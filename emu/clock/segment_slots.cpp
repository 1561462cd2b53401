/*
 * Keeps one reserved stretch of address space cut into equal slots, and moves each slot between
 * inaccessible, mapped to a segment and, after a fault, backed by private zeros. Each change
 * replaces the pages in place, so the stretch is never given up to other mappings. The SIGBUS
 * handler can reach only globals, which is why the base, sizes, damage marks and eventfd live
 * outside the class. Reserving must come before mapping, as it sets these up and installs the
 * handler last.
 */
#include "segment_slots.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zel {

namespace {

// What the handler reads: set once by reserve, before the handler is
// installed.
char* g_base = nullptr;
size_t g_slot_size = 0;
size_t g_count = 0;
std::unique_ptr<std::atomic<uint8_t>[]> g_damaged;
int g_damage_fd = -1;

bool reserve_range(char* at, size_t length) {
    // With an address, MAP_FIXED replaces whatever is mapped there; without one, the kernel picks
    // the place and it becomes the base.
    const int fixed = at ? MAP_FIXED : 0;
    void* p =
        mmap(at, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | fixed, -1, 0);
    if (p == MAP_FAILED)
        return false;
    if (!at)
        g_base = static_cast<char*>(p);
    return true;
}

// mmap and write are plain system calls here, safe in a signal handler.
void on_sigbus(int, siginfo_t* info, void*) {
    // The handler can interrupt code between a failed call and its look at errno, so the value is
    // put back before returning.
    const int saved_errno = errno;
    const char* at = static_cast<const char*>(info->si_addr);
    if (g_base && at >= g_base && at < g_base + g_count * g_slot_size) {
        // With 4096-byte slots, a fault 9000 bytes past the base falls in slot 2, which starts at
        // 8192.
        const size_t slot = static_cast<size_t>(at - g_base) / g_slot_size;
        void* zeros = mmap(g_base + slot * g_slot_size, g_slot_size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            // The mark is stored before the eventfd is written, so whoever the descriptor wakes
            // already finds the slot marked.
            g_damaged[slot].store(1);
            const uint64_t one = 1;
            ssize_t n = write(g_damage_fd, &one, sizeof one);
            (void)n;
            errno = saved_errno;
            return;
        }
    }
    // Not a slot's fault (or no memory to mend it): as without the handler,
    // once the access is retried.
    signal(SIGBUS, SIG_DFL);
}

} // namespace

bool segment_slots::reserve(size_t count, size_t length, std::string& error) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    length_ = length;
    // Rounds up to whole pages, as MAP_FIXED needs page-aligned slot addresses: with 4096-byte
    // pages, 5000 becomes 8192.
    g_slot_size = (length + page - 1) / page * page;
    g_count = count;
    g_damaged = std::make_unique<std::atomic<uint8_t>[]>(count);
    g_damage_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (g_damage_fd < 0 || !reserve_range(nullptr, count * g_slot_size)) {
        error = std::string("cannot reserve the segments' address space: ") + strerror(errno);
        return false;
    }
    in_use_.assign(count, false);
    struct sigaction sa {};
    sa.sa_sigaction = on_sigbus;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, nullptr);
    return true;
}

void* segment_slots::map(int fd, size_t& slot, std::string& why) {
    slot = kNoSlot;
    for (size_t i = 0; i < in_use_.size() && slot == kNoSlot; ++i)
        if (!in_use_[i])
            slot = i;
    if (slot == kNoSlot) {
        why = "the clock server serves as many handsets as it can (" +
              std::to_string(in_use_.size()) + ")";
        return nullptr;
    }
    char* at = g_base + slot * g_slot_size;
    // Cleared before the segment is mapped, so an earlier tenant's damage is not charged to the
    // new one, and a fault from here on is kept.
    g_damaged[slot].store(0);
    if (mmap(at, length_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
        why = std::string("cannot map it: ") + strerror(errno);
        // A failed MAP_FIXED may already have removed the old pages, so the range is reserved
        // again to keep the hole from being taken.
        reserve_range(at, g_slot_size);
        slot = kNoSlot;
        return nullptr;
    }
    in_use_[slot] = true;
    return at;
}

void segment_slots::unmap(size_t slot) {
    // kNoSlot fails the range test, so unmapping after a failed map, or twice in a row, does
    // nothing.
    if (slot >= in_use_.size() || !in_use_[slot])
        return;
    reserve_range(g_base + slot * g_slot_size, g_slot_size);
    in_use_[slot] = false;
}

bool segment_slots::damaged(size_t slot) const {
    return slot < g_count && g_damaged[slot].load() != 0;
}

int segment_slots::damage_fd() const {
    return g_damage_fd;
}

} // namespace zel
