#include "segment_map.h"

#include "handset_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

bool read_name(const std::string& dir, std::string& name) {
    int fd = open(handset_path(dir, kShmNameFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 1 || buf[0] != '/')
        return false;
    buf[n] = 0;
    name.assign(buf, strcspn(buf, "\n"));
    return name.find('/', 1) == std::string::npos;
}

segment_mapping fail(std::string* why, const std::string& text) {
    if (why)
        *why = text;
    return {};
}

} // namespace

segment_mapping segment_map(const std::string& dir, std::string* why) {
    std::string name;
    if (!read_name(dir, name))
        return fail(why, "no handset runs in " + dir);
    std::string untrusted;
    if (!handset_dir_trusted(dir, untrusted))
        return fail(why, untrusted);
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return fail(why, "no handset runs in " + dir + " (" + strerror(errno) + ")");
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(handset_segment)) ||
        st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return fail(why, "the shared memory of " + dir + " is not a handset's");
    }
    void* p = mmap(nullptr, sizeof(handset_segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return fail(why, std::string("cannot map the handset: ") + strerror(errno));
    }
    auto* seg = static_cast<handset_segment*>(p);
    if (seg->header.magic != kSegmentMagic || seg->header.version != kSegmentVersion ||
        seg->header.state.load() != segment_state::up) {
        munmap(p, sizeof(handset_segment));
        close(fd);
        return fail(why, "the handset in " + dir + " is not up");
    }
    return {seg, fd};
}

void segment_unmap(segment_mapping& mapping) {
    if (mapping.segment)
        munmap(mapping.segment, sizeof(handset_segment));
    if (mapping.fd >= 0)
        close(mapping.fd);
    mapping = {};
}

} // namespace zel
