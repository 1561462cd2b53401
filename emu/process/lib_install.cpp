#include "lib_install.h"

#include "detached_spawn.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_log.h"
#include "install_layout.h"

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
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// A platform library by its soname, "libzel_NAME.so.MAJOR", other than the
// library's own (which goes in as zel_time.dll).
bool is_platform_library(const std::string& name) {
    const size_t so = name.find(".so.");
    if (name.rfind("libzel_", 0) != 0 || so == std::string::npos ||
        name.compare(0, so, "libzel_time") == 0)
        return false;
    const std::string major = name.substr(so + 4);
    return !major.empty() &&
           std::all_of(major.begin(), major.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Writes all of `data`; false with errno set when it cannot. A write that
// takes less than asked (the disk filled up, a file size limit) is followed
// by one for the rest, which then says why.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Whether `to` in `lib` is a copy that an earlier boot made of `source`: a
// regular file of this user's alone, of the source's size, stamped with the
// source's modification time (every copy takes it).
bool already_installed(const struct stat& source, const dir_handle& lib, const std::string& to) {
    struct stat st {};
    return fstatat(lib.fd(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 077) == 0 && st.st_size == source.st_size &&
           st.st_mtim.tv_sec == source.st_mtim.tv_sec &&
           st.st_mtim.tv_nsec == source.st_mtim.tv_nsec;
}

// Copies `from` to `to` in the directory `lib`: a whole copy under a new
// name, renamed over the old file, unless the one there is already a copy
// of it (a later boot of the same handset copies only what was rebuilt).
bool copy_file(const std::string& from, const dir_handle& lib, const std::string& to,
               std::string& why) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat source {};
    if (in < 0 || fstat(in, &source) != 0) {
        why = strerror(errno);
        if (in >= 0)
            close(in);
        return false;
    }
    if (already_installed(source, lib, to)) {
        close(in);
        return true;
    }
    const std::string tmp = to + ".new";
    int out =
        openat(lib.fd(), tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700);
    bool ok = out >= 0;
    // In the kernel, without a trip through this process (the modules are
    // megabytes, copied at every boot); through a buffer where the kernel
    // cannot copy between these two file systems.
    ssize_t n = 0;
    while (ok && (n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) {
    }
    if (ok && n < 0 &&
        (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS)) {
        char buf[1 << 16];
        while ((n = read(in, buf, sizeof buf)) > 0 && write_all(out, buf, static_cast<size_t>(n))) {
        }
    }
    const timespec stamp[2] = {{0, UTIME_OMIT}, source.st_mtim};
    ok = ok && n == 0 && futimens(out, stamp) == 0;
    if (!ok)
        why = strerror(errno);
    close(in);
    if (out >= 0 && close(out) != 0 && ok) {
        ok = false;
        why = strerror(errno);
    }
    if (ok && renameat(lib.fd(), tmp.c_str(), lib.fd(), to.c_str()) != 0) {
        ok = false;
        why = strerror(errno);
    }
    if (!ok)
        unlinkat(lib.fd(), tmp.c_str(), 0);
    return ok;
}

// A file to install: where it is, and the name it gets in DIR/lib.
struct module_file {
    std::string path, name;
    bool operator<(const module_file& o) const { return name < o.name; }
};

// What `from` (the library directory) holds to be installed: the library
// as the driver, the platform's libraries, and the peer modules of its
// module directory.
std::vector<module_file> modules_in(const std::string& from) {
    std::vector<module_file> found;
    const std::string module_dir = from + "/" + module_subdir();
    for (const std::string& dir : {from, module_dir}) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            const std::string path = dir + "/" + name;
            if (dir == module_dir && ends_with(name, ".dll"))
                found.push_back({path, name});
            else if (dir == from && name == kLibrarySo)
                found.push_back({path, kLibraryDll});
            else if (dir == from && is_platform_library(name))
                found.push_back({path, name});
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::string default_library_source() {
    const std::string bin = own_program_dir();
    return library_dir_of(bin.empty() ? "." : bin);
}

std::vector<std::string> install_libraries(const dir_handle& dir, const std::string& shown,
                                           const std::string& from,
                                           std::vector<std::string>& problems) {
    const std::string lib_path = handset_path(shown, kLibDir);
    if (mkdirat(dir.fd(), kLibDir, 0700) != 0 && errno != EEXIST) {
        problems.push_back("cannot make " + lib_path + ": " + strerror(errno));
        return {};
    }
    std::string why;
    const dir_handle lib = handset_subdir_open(dir, kLibDir, lib_path, why);
    if (!lib) {
        problems.push_back(why);
        return {};
    }
    fchmod(lib.fd(), 0700);
    std::vector<std::string> installed;
    for (const auto& [path, name] : modules_in(from)) {
        if (copy_file(path, lib, name, why))
            installed.push_back(name);
        else
            problems.push_back("cannot install " + name + ": " + why);
    }
    if (installed.empty())
        problems.push_back("no modules found in " + from);
    return installed;
}

void log_installed_libraries(const std::string& dir, const std::vector<std::string>& installed,
                             const std::vector<std::string>& problems) {
    for (const std::string& p : problems)
        handset_log(dir, "board", p);
    std::string names;
    for (const std::string& n : installed)
        names += " " + n;
    handset_log(dir, "board", "library directory:" + (names.empty() ? " empty" : names));
}

} // namespace zel
