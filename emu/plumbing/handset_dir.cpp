/*
 * Works out where the handset directory lies, makes the directories above it, and decides whether
 * it and its modules may be used. The directory checks rest on the handles of
 * handset_dir_handle.h. The functions that can refuse return false with the reason in `error`.
 */
#include "handset_dir.h"

#include "handset_dir_handle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

std::string handset_dir_default() {
    // A relative XDG_STATE_HOME is passed over, as if unset, so the result never hangs on the
    // working directory through it.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/zel-time/handset";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/state/zel-time/handset";
}

std::string handset_dir_from_env() {
    const char* dir = std::getenv(kHandsetEnv);
    return dir ? std::string(dir) : handset_dir_default();
}

std::string handset_path(const std::string& dir, const char* file) {
    return dir + "/" + file;
}

bool handset_dir_make_parents(const std::string& dir, std::string& error) {
    // Starting at 1 skips the root's slash, and the last component is never made: "/a/b/c" makes
    // "/a", then "/a/b".
    for (size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        const std::string parent = dir.substr(0, slash);
        // EEXIST counts as success, so directories already there, or made meanwhile by another
        // process, do not stop the walk.
        if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make " + parent + ": " + strerror(errno);
            return false;
        }
    }
    return true;
}

bool handset_dir_trusted(const std::string& dir, std::string& error) {
    return static_cast<bool>(handset_dir_open(dir, error));
}

bool handset_module_trusted(const std::string& dir, const std::string& file, std::string& error) {
    const std::string lib = handset_path(dir, kLibDir);
    const std::string path = lib + "/" + file;
    const dir_handle d = handset_dir_open(dir, error);
    if (!d)
        return false;
    struct stat st {};
    if (fstatat(d.fd(), kLibDir, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return true; // no library directory: the load says what is missing
    const dir_handle l = handset_subdir_open(d, kLibDir, lib, error);
    if (!l)
        return false;
    if (fstatat(l.fd(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    // The status is that of the entry itself, so a link fails S_ISREG whatever it points to.
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        error = "refusing module " + path + ": it is not a file yours alone to change";
        return false;
    }
    return true;
}

} // namespace zel
