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

segment_mapping refuse(std::string* why, const std::string& text) {
    segment_mapping m = fail(why, text);
    m.refused = true;
    return m;
}

} // namespace

segment_mapping segment_map(const dir_handle& dir, std::string* why) {
    const std::string& shown = dir.path();
    if (!dir)
        return fail(why, faccessat(AT_FDCWD, shown.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0
                             ? dir.refusal()
                             : "no handset runs in " + shown);
    std::string name;
    uint64_t boot_id = 0;
    if (!read_name(dir, name, boot_id))
        return fail(why, "no handset runs in " + shown);
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return fail(why, "the shared memory of the handset in " + shown + " cannot be opened (" +
                             strerror(errno) + ")");
    const std::string shm = "the shared memory of " + shown;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return refuse(why, shm + " is not this user's alone");
    }
    // A mapping longer than the object faults (SIGBUS) where it runs past
    // the end: the size is the first thing checked.
    if (st.st_size != static_cast<off_t>(sizeof(handset_segment))) {
        close(fd);
        return refuse(why, shm + " is " + std::to_string(st.st_size) + " bytes, not the " +
                               std::to_string(sizeof(handset_segment)) +
                               " of a handset's: cut short, or another layout's");
    }
    void* p = mmap(nullptr, sizeof(handset_segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return fail(why, std::string("cannot map the handset: ") + strerror(errno));
    }
    auto* seg = static_cast<handset_segment*>(p);
    std::string fault = segment_header_fault(seg->header);
    if (fault.empty() && seg->header.boot_id != boot_id)
        fault = "of another boot than " + handset_path(shown, kShmNameFile) + " names";
    const bool up = seg->header.state.load() == segment_state::up;
    if (!fault.empty() || !up) {
        munmap(p, sizeof(handset_segment));
        close(fd);
        return fault.empty() ? fail(why, "the handset in " + shown + " is not up")
                             : refuse(why, shm + " is " + fault);
    }
    return {seg, fd};
}

segment_mapping segment_map(const std::string& dir, std::string* why) {
    return segment_map(handset_dir_open(dir), why);
}

std::string segment_header_fault(const kernel_header& h) {
    if (h.magic != kSegmentMagic)
        return "not a handset's (it lacks a handset's mark)";
    if (h.version != kSegmentVersion)
        return "of layout version " + std::to_string(h.version) + ", not " +
               std::to_string(kSegmentVersion);
    if (h.segment_size != sizeof(handset_segment))
        return "of another layout: its header says " + std::to_string(h.segment_size) +
               " bytes, not " + std::to_string(sizeof(handset_segment));
    return "";
}

// Accepts an empty mapping, and resets the one it releases so that a second call does nothing.
void segment_unmap(segment_mapping& mapping) {
    if (mapping.segment)
        munmap(mapping.segment, sizeof(handset_segment));
    if (mapping.fd >= 0)
        close(mapping.fd);
    mapping = {};
}

} // namespace zel
