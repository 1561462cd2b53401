/*
 * Finds a running handset's shared memory through DIR/shm.name and maps it once the directory, the
 * name, the object's size, owner and mode, and then the header have passed their checks. A failure
 * on the way releases what was taken and returns an empty mapping with a reason.
 */
#include "segment_map.h"

#include "handset_dir.h"
#include "handset_dir_handle.h"
#include "handset_shm_name.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

// The segment's name and boot id from DIR/shm.name, read through the
// directory's checked handle; only a name of this user's handset form.
bool read_name(const dir_handle& dir, std::string& name, uint64_t& boot_id) {
    name = handset_file_line(dir, kShmNameFile);
    return handset_shm_name_parse(name, boot_id);
}

segment_mapping fail(std::string* why, const std::string& text) {
    if (why)
        *why = text;
    return {};
}

} // namespace

segment_mapping segment_map(const std::string& dir, std::string* why) {
    std::string untrusted;
    const dir_handle handle = handset_dir_open(dir, untrusted);
    if (!handle)
        return fail(why, faccessat(AT_FDCWD, dir.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0
                             ? untrusted
                             : "no handset runs in " + dir);
    std::string name;
    uint64_t boot_id = 0;
    if (!read_name(handle, name, boot_id))
        return fail(why, "no handset runs in " + dir);
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return fail(why, "the shared memory of the handset in " + dir + " cannot be opened (" +
                             strerror(errno) + ")");
    struct stat st;
    // The size is checked before mapping, since touching pages past the object's end raises
    // SIGBUS. Mode 0600 & 077 is 0 and passes; 0640 leaves 040 and is refused.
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
    // Magic and version come first because the later fields have meaning only in this layout. The
    // boot id must match the one in the name, so a segment of another boot is refused.
    if (seg->header.magic != kSegmentMagic || seg->header.version != kSegmentVersion ||
        seg->header.boot_id != boot_id || seg->header.state.load() != segment_state::up) {
        munmap(p, sizeof(handset_segment));
        close(fd);
        return fail(why, "the handset in " + dir + " is not up");
    }
    return {seg, fd};
}

// Accepts an empty mapping, and clears the one it releases so that a second call does nothing.
void segment_unmap(segment_mapping& mapping) {
    if (mapping.segment)
        munmap(mapping.segment, sizeof(handset_segment));
    if (mapping.fd >= 0)
        close(mapping.fd);
    mapping = {};
}

} // namespace zel
