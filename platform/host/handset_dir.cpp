/*
 * Works out which directory holds a handset, makes the directories above it, and checks who may
 * change it and the modules in its library directory. The path comes from the environment or else
 * from a per-user state directory, and is passed on as a plain string. Functions that can fail
 * return false with a readable reason in `error`, which they leave alone on success. Nothing is
 * cached, so a check describes only the moment of the call.
 */
#include "handset_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

std::string handset_dir_default() {
    // A relative value is ignored, so the result does not depend on the working directory.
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
    // Starts at 1 to skip the root slash. For "/a/b/c" this makes /a and then /a/b; the last
    // component is left to the caller.
    for (size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        const std::string parent = dir.substr(0, slash);
        if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make " + parent + ": " + strerror(errno);
            return false;
        }
    }
    return true;
}

bool handset_dir_trusted(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        error = "cannot use handset directory " + dir + ": " + strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "cannot use handset directory " + dir + ": not a directory";
        return false;
    }
    if (st.st_uid != geteuid()) {
        error = "refusing handset directory " + dir + ": it belongs to uid " +
                std::to_string(st.st_uid) + ", not to you (uid " + std::to_string(geteuid()) + ")";
        return false;
    }
    // Mode 0755 passes; 0775 has the group write bit (020) and is refused.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "refusing handset directory " + dir + ": other users can write it (mode " + mode +
                "); make it yours alone with chmod 700 " + dir;
        return false;
    }
    return true;
}

bool handset_module_trusted(const std::string& dir, const std::string& file, std::string& error) {
    const std::string lib = handset_path(dir, kLibDir);
    const std::string path = lib + "/" + file;
    struct stat st {};
    // A module that cannot be found passes, so true does not mean that the file exists.
    if (stat(path.c_str(), &st) != 0)
        return true;
    if (!handset_dir_trusted(dir, error) || !handset_dir_trusted(lib, error))
        return false;
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        error = "refusing module " + path + ": it is not yours alone to change";
        return false;
    }
    return true;
}

} // namespace zel
