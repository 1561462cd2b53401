// The processes of a handset, found from what they hold in its directory:
// the board holds DIR/board.lock for its life and names itself in
// DIR/board.pid, the device manager likewise with devmgr.lock and
// devmgr.pid. Anyone who could write those files could name any process, so
// a pid is taken for a member only when the kernel says that very process
// holds the lock (its descriptors' fdinfo), and it runs the member's program as this user; it is
// then held by a pid file descriptor, so that a signal reaches that process and never one that took
// its number after it ended.
//
// The processes of the emulation, and what they find beside themselves:
//
//   handset_members.*   the board and device manager found and signalled
//   detached_spawn.*    a long-lived process started detached
//   member_scaffold.*   a member's stop signals, lock, pid file, ready pipe
//   install_layout.*    where the programs find libraries, modules, registry
//   lib_install.*       DIR/lib: the modules and libraries a boot installs
#ifndef ZEL_EMU_PROCESS_HANDSET_MEMBERS_H
#define ZEL_EMU_PROCESS_HANDSET_MEMBERS_H

#include "emu/plumbing/handset_dir_handle.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace zel {

struct member_kind {
    const char* lock_file;
    const char* pid_file;
    const char* program; // the file name of its executable
    const char* who;     // "board", for messages
    const char* running; // "a handset": what runs while the lock is held
};
extern const member_kind kBoardMember;
extern const member_kind kDeviceManagerMember;

enum class member_state {
    absent,    // nothing holds the lock
    verified,  // the process named holds it and is the member
    untrusted, // the lock is held, but not by a process that passes
};

class handset_member {
  public:
    explicit handset_member(const member_kind& k) : kind(k) {}
    ~handset_member();
    handset_member(handset_member&& other) noexcept;
    handset_member& operator=(handset_member&&) = delete;
    handset_member(const handset_member&) = delete;

    const member_kind& kind;
    member_state state = member_state::absent;
    pid_t pid = 0;
    std::string why; // when untrusted: one line saying what failed

    // Sends SIGTERM (and SIGCONT, so that a stopped process acts on it) and
    // waits up to 5 s for the process to end, then SIGKILL. Only a verified
    // member is signalled. When it has not ended after a second, `waiting`
    // is told once what the stop waits for.
    void stop(const std::function<void(const std::string&)>& waiting = {});

  private:
    friend handset_member find_member(const dir_handle&, const member_kind&);
    int pidfd_ = -1;
};

// The member of `kind` of the handset whose checked directory is `dir`
// (its path is for messages).
handset_member find_member(const dir_handle& dir, const member_kind& kind);

// Whether process `pid` runs the executable named `program` (its file name,
// also once the file was replaced on disk) with `uid` as its real and
// effective user; `why` says what differs when not.
bool process_runs(pid_t pid, const char* program, uid_t uid, std::string& why);

// Whether process `pid` holds the whole-file write lock (flock) on the file
// open on `fd`, through a descriptor of its own.
bool holds_file_lock(pid_t pid, int fd);

// Takes a member's lock on `fd` (exclusive, for the process's life); false
// when another member holds it. Whoever asks whether a member runs takes a
// shared lock for a moment (find_member), which a starting member may meet:
// it waits that out, up to kMemberLockWaitMs.
inline constexpr int kMemberLockWaitMs = 200;
bool member_lock_take(int fd);

// Whether a device manager holds the handset in `dir`.
bool device_manager_running(const dir_handle& dir);

// Whether a board holds the handset in `dir`; its pid when it does.
bool handset_running(const dir_handle& dir, pid_t* board_pid = nullptr);

// The same for the directory at `dir`, opened for this one question.
bool device_manager_running(const std::string& dir);
bool handset_running(const std::string& dir, pid_t* board_pid = nullptr);

} // namespace zel

#endif
