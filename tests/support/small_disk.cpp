#include "small_disk.h"

#include "handset_fixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace zel::test {

namespace {

constexpr const char* kFillFile = "zz-fill";

} // namespace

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
    const int why = errno;
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t left = size - static_cast<off_t>(leave_kb * 1024);
    const bool given_back = ftruncate(fd, left > 0 ? left : 0) == 0;
    close(fd);
    ASSERT_EQ(why, ENOSPC);
    ASSERT_TRUE(given_back) << std::strerror(errno);
}

void small_disk::spill() {
    unlink((path_ + "/" + kFillFile).c_str());
}

} // namespace zel::test
