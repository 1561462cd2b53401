/*
 * Mounts a size-limited tmpfs on a fresh temporary directory and drives it to and from the full
 * state. The constructor records why a mount failed instead of failing the test, and the
 * destructor unmounts only what was mounted. fill and spill share one file, kFillFile, whose size
 * decides how much room is left.
 */
#include "small_disk.h"

#include "handset_fixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace zel::test {

namespace {

constexpr const char* kFillFile = "zz-fill";

// The bytes of the files of `dir`, links followed.
size_t bytes_in(const std::string& dir) {
    size_t total = 0;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(dir, ignored))
        if (e.is_regular_file(ignored))
            total += static_cast<size_t>(e.file_size(ignored));
    return total;
}

} // namespace

size_t small_disk::room_for_a_handset() {
    // The division drops a part of a megabyte, which the 8 more covers: 20.9 MB of modules give 20
    // + 8 = 28.
    return (bytes_in(ZEL_LIB_DIR) + bytes_in(ZEL_MODULE_DIR)) / (1024 * 1024) + 8;
}

small_disk::small_disk(size_t megabytes) : path_(temp_dir("zel-disk")) {
    if (geteuid() != 0) {
        unavailable_ = "mounting a small tmpfs needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0700";
    if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        unavailable_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

small_disk::~small_disk() {
    // MNT_DETACH takes the mount away even while files on it are open; rmdir has to follow, as a
    // mount point cannot be removed.
    if (mounted_ && umount2(path_.c_str(), MNT_DETACH) != 0)
        ADD_FAILURE() << "cannot unmount " << path_ << ": " << std::strerror(errno);
    rmdir(path_.c_str());
}

void small_disk::fill(size_t leave_kb) {
    const std::string file = path_ + "/" + kFillFile;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // Saved at once, because lseek and ftruncate may overwrite the errno that shows why the
    // writing stopped.
    const int why = errno;
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t left = size - static_cast<off_t>(leave_kb * 1024);
    // With leave_kb = 8 the file loses its last 8,192 bytes; a file smaller than that is emptied,
    // as a negative length would be refused.
    const bool given_back = ftruncate(fd, left > 0 ? left : 0) == 0;
    close(fd);
    ASSERT_EQ(why, ENOSPC);
    ASSERT_TRUE(given_back) << std::strerror(errno);
}

void small_disk::pad_to_block(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t block = 4096; // tmpfs holds a file in pages
    // A log of 5,000 bytes is 904 into its second page, so 3,192 bytes bring it to 8,192; one that
    // ends on a page boundary stays as it is.
    if (size % block != 0) {
        // One line of its own, so that the log still reads line by line.
        std::string pad(static_cast<size_t>(block - size % block), ' ');
        pad.back() = '\n';
        ASSERT_EQ(write(fd, pad.data(), pad.size()), static_cast<ssize_t>(pad.size()));
    }
    close(fd);
}

void small_disk::spill() {
    unlink((path_ + "/" + kFillFile).c_str());
}

} // namespace zel::test
