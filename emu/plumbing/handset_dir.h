// Where a handset lives: a directory (mode 0700) holding its registry hive,
// its library directory, its sockets, its log and the name of its shared
// memory. Chosen by --handset DIR, else ZEL_HANDSET, else a per-user
// default under the user's state directory.
#ifndef ZEL_EMU_PLUMBING_HANDSET_DIR_H
#define ZEL_EMU_PLUMBING_HANDSET_DIR_H

#include <string>

namespace zel {

inline constexpr const char* kHandsetEnv = "ZEL_HANDSET";

// Files of a handset directory.
inline constexpr const char* kShmNameFile = "shm.name";
inline constexpr const char* kBoardPidFile = "board.pid";
inline constexpr const char* kBoardLockFile = "board.lock";
inline constexpr const char* kBoardSocket = "board.sock";
inline constexpr const char* kDevmgrPidFile = "devmgr.pid";
inline constexpr const char* kDevmgrLockFile = "devmgr.lock";
inline constexpr const char* kLogFile = "log";
inline constexpr const char* kLibDir = "lib";

// $XDG_STATE_HOME/zel-time/handset, else ~/.local/state/zel-time/handset.
std::string handset_dir_default();
// ZEL_HANDSET when set, else the default. A ZEL_HANDSET set empty names no
// handset (never the default): the empty string, where none lives, so that
// a process loading the library works on its private zero record.
std::string handset_dir_from_env();
std::string handset_path(const std::string& dir, const char* file);

// Makes the directories above `dir` that are missing, as `mkdir -p` would:
// with the user's usual mode (0777 less the umask). A first boot at the
// default location needs them (a new account has no ~/.local/state, and
// XDG_STATE_HOME may name a directory not made yet); the handset directory
// itself is made by the boot, mode 0700. False with a one-line reason
// naming the directory that could not be made.
bool handset_dir_make_parents(const std::string& dir, std::string& error);

// Whether `dir` (a handset directory, or one inside it such as DIR/lib) is
// this user's alone to change: an existing directory owned by the effective
// user and writable by neither its group nor others. The hive, the modules
// and the sockets are taken from a handset directory, so one that another
// user could write is refused, with a one-line reason naming the fix. Only
// the directory itself is looked at, not the directories above it; a link
// as its last component must be the user's own. The check is made on an
// open handle (handset_dir_handle.h), which callers that go on to use the
// directory keep.
bool handset_dir_trusted(const std::string& dir, std::string& error);

// Whether the module file `file` of DIR/lib may be loaded: DIR and DIR/lib
// pass handset_dir_trusted, and the file, when it exists, is owned by the
// effective user and writable by nobody else (never a link). A file that is not there
// passes (the load itself then says it is missing).
bool handset_module_trusted(const std::string& dir, const std::string& file, std::string& error);

} // namespace zel

#endif
