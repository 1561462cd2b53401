// Where the clock server maps its handsets' segments: slots of one stretch
// of its address space, reserved at start. A segment's owner may cut it
// short at any time (ftruncate of its shared memory), and any access past
// the new end then raises SIGBUS, which would end the server and leave
// every other handset of its user unserved. A fault inside the stretch is
// told from any other by its address alone and survived: the handler puts
// zeros in place of that slot's mapping, so that the access is retried on
// memory of the server's own, marks the slot damaged and makes the damage
// descriptor readable; the server then drops that handset. A fault
// anywhere else ends the process as it would have.
#ifndef ZEL_EMU_CLOCK_SEGMENT_SLOTS_H
#define ZEL_EMU_CLOCK_SEGMENT_SLOTS_H

#include <cstddef>
#include <string>
#include <vector>

namespace zel {

inline constexpr size_t kNoSlot = static_cast<size_t>(-1);

// One per process, the handler knowing a single stretch; mapped and
// unmapped from one thread.
class segment_slots {
  public:
    // Reserves `count` slots of `length` bytes each (rounded up to pages)
    // and installs the SIGBUS handler; false with the reason.
    bool reserve(size_t count, size_t length, std::string& error);

    // Maps the first `length` bytes of the segment open on `fd`, shared and
    // writable, into a free slot: its address (and its slot), or nullptr
    // with the reason.
    void* map(int fd, size_t& slot, std::string& why);
    void unmap(size_t slot);

    // Whether an access to the slot faulted since it was mapped.
    bool damaged(size_t slot) const;
    // Readable (an eventfd) once any slot was damaged; read it to clear.
    int damage_fd() const;

  private:
    size_t length_ = 0;
    std::vector<bool> in_use_;
};

} // namespace zel

#endif
