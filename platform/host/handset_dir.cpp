#include "handset_dir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zel {

std::string handset_dir_default() {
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
    return dir && *dir ? std::string(dir) : handset_dir_default();
}

std::string handset_path(const std::string& dir, const char* file) {
    return dir + "/" + file;
}

} // namespace zel
