/*
 * Fills the handset's library directory from a source directory. The source is listed and sorted
 * first, then each module is copied under a temporary name and renamed into place. One module's
 * failure adds a line to the problems and the rest still go ahead.
 */
#include "lib_install.h"

#include "detached_spawn.h"
#include "handset_dir.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

constexpr const char* kLibrarySo = "libzel_time.so";
constexpr const char* kLibraryDll = "zel_time.dll";

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    // The strict comparison means a file named just ".dll" does not match.
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

bool copy_file(const std::string& from, const std::string& to, std::string& why) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = strerror(errno);
        return false;
    }
    // The temporary file sits beside its target, so the rename stays within one directory and
    // swaps the whole file at once.
    const std::string tmp = to + ".new";
    int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    bool ok = out >= 0;
    char buf[1 << 16];
    // Ends at end of file (n is 0) or at the first failed read or incomplete write, which clears
    // `ok`.
    for (ssize_t n; ok && (n = read(in, buf, sizeof buf)) != 0;)
        ok = n > 0 && write(out, buf, static_cast<size_t>(n)) == n;
    if (!ok)
        why = strerror(errno);
    close(in);
    // A write error may show only at close, so its result counts too, but it does not replace an
    // earlier error's words.
    if (out >= 0 && close(out) != 0 && ok) {
        ok = false;
        why = strerror(errno);
    }
    if (ok && rename(tmp.c_str(), to.c_str()) != 0) {
        ok = false;
        why = strerror(errno);
    }
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

// What `from` holds to be installed, each with the name it gets.
std::vector<std::pair<std::string, std::string>> modules_in(const std::string& from) {
    std::vector<std::pair<std::string, std::string>> found;
    DIR* d = opendir(from.c_str());
    if (!d)
        return found;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (ends_with(name, ".dll"))
            found.emplace_back(name, name);
        else if (name == kLibrarySo)
            found.emplace_back(name, kLibraryDll);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes the install order repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::string default_library_source() {
    const std::string bin = own_program_dir();
    return bin.empty() ? "lib" : bin + "/../lib";
}

std::vector<std::string> install_libraries(const std::string& dir, const std::string& from,
                                           std::vector<std::string>& problems) {
    const std::string lib = handset_path(dir, kLibDir);
    if (mkdir(lib.c_str(), 0700) != 0 && errno != EEXIST) {
        problems.push_back("cannot make " + lib + ": " + strerror(errno));
        return {};
    }
    // mkdir's mode is narrowed by the umask and does nothing for a directory that exists already,
    // so the mode is set here in both cases.
    chmod(lib.c_str(), 0700);
    std::vector<std::string> installed;
    for (const auto& [source, name] : modules_in(from)) {
        std::string why;
        if (copy_file(from + "/" + source, lib + "/" + name, why))
            installed.push_back(name);
        else
            problems.push_back("cannot install " + name + ": " + why);
    }
    if (installed.empty())
        problems.push_back("no modules found in " + from);
    return installed;
}

} // namespace zel
