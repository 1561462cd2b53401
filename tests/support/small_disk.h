// A file system of a few megabytes of the test's own, for what the handset
// does when its disk fills up: a tmpfs mounted on a new temporary directory
// and unmounted (and the directory removed) at the end. Mounting needs root:
// a test that cannot have one skips, saying why.
#ifndef ZEL_TESTS_SUPPORT_SMALL_DISK_H
#define ZEL_TESTS_SUPPORT_SMALL_DISK_H

#include <cstddef>
#include <string>

namespace zel::test {

class small_disk {
  public:
    explicit small_disk(size_t megabytes);
    // Megabytes that hold a handset with room to spare: its modules as this
    // build makes them (a sanitizer's build makes them several times
    // larger) and a few more for the hive and the log.
    static size_t room_for_a_handset();
    ~small_disk();
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    // Empty when the disk is mounted; else why not, for GTEST_SKIP.
    const std::string& unavailable() const { return unavailable_; }
    const std::string& path() const { return path_; }

    // Takes every free byte but `leave_kb` with a file of its own, so that
    // a write past them fails with ENOSPC; spill() gives the room back.
    void fill(size_t leave_kb = 0);
    void spill();
    // Pads the file `path` (an append-only log) to the end of the space it
    // holds, so that once the disk is full not one more byte fits in it.
    static void pad_to_block(const std::string& path);

  private:
    std::string path_, unavailable_;
    bool mounted_ = false;
};

} // namespace zel::test

#endif
