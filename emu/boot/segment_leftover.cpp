#include "segment_leftover.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/handset_shm_name.h"
#include "emu/process/handset_members.h"

#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

// The board pid in the header of the segment open on `fd`, a handset's
// size at least, when it carries the mark and the boot id `boot_id` of a
// handset's; else 0.
uint32_t board_of(int fd, uint64_t boot_id) {
    void* p = mmap(nullptr, sizeof(handset_segment), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return 0;
    const kernel_header& h = static_cast<const handset_segment*>(p)->header;
    const uint32_t board = h.magic == kSegmentMagic && h.boot_id == boot_id ? h.board_pid : 0;
    munmap(p, sizeof(handset_segment));
    return board;
}

// A segment of this user's alone is left over when the board named in it
// no longer runs, or when it was cut short: shorter than a handset's, it
// names no board, and no handset can use it (the board that made it faults
// at its next access, and every other opener refuses it).
bool is_leftover(const std::string& name, uint64_t boot_id) {
    const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                     (st.st_mode & 077) == 0;
    const bool cut_short = st.st_size < static_cast<off_t>(sizeof(handset_segment));
    const uint32_t board = own && !cut_short ? board_of(fd, boot_id) : 0;
    close(fd);
    if (!own)
        return false;
    if (cut_short)
        return true;
    std::string why;
    return board > 0 && board <= INT_MAX &&
           !process_runs(static_cast<pid_t>(board), kBoardMember.program, geteuid(), why);
}

} // namespace

void remove_leftover_segment(const dir_handle& dir) {
    const std::string name = handset_file_line(dir, kShmNameFile);
    uint64_t boot_id = 0;
    if (handset_shm_name_parse(name, boot_id) && is_leftover(name, boot_id))
        shm_unlink(name.c_str());
    unlinkat(dir.fd(), kShmNameFile, 0);
}

} // namespace zel
