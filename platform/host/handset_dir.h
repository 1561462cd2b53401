// Where a handset lives: a directory (mode 0700) holding its registry hive,
// its library directory, its sockets, its log and the name of its shared
// memory. Chosen by --handset DIR, else ZEL_HANDSET, else a per-user
// default under the user's state directory.
#ifndef ZEL_PLATFORM_HOST_HANDSET_DIR_H
#define ZEL_PLATFORM_HOST_HANDSET_DIR_H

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
// ZEL_HANDSET when set and not empty, else the default.
std::string handset_dir_from_env();
std::string handset_path(const std::string& dir, const char* file);

} // namespace zel

#endif
