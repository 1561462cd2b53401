#include "handset_dir_handle.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

// Links followed from the named path to the directory, at most.
constexpr int kMaxLinks = 8;

std::string uid_text(uid_t uid) {
    return "uid " + std::to_string(uid);
}

// "a/b/c/" is "a/b" and "c"; "c" is "." and "c"; "/c" is "/" and "c".
void split_last(std::string path, std::string& parent, std::string& last) {
    // Stops at one character, so "/" survives; it then splits into "/" and an empty name, which
    // becomes "." below.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        parent = ".";
        last = path;
    } else {
        parent = slash == 0 ? "/" : path.substr(0, slash);
        last = path.substr(slash + 1);
    }
    if (last.empty())
        last = ".";
}

// The rule for a handset directory, on its open handle.
bool check_dir(int fd, const std::string& shown, std::string& error) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = "cannot use handset directory " + shown + ": " + strerror(errno);
        return false;
    }
    if (st.st_uid != geteuid()) {
        error = "refusing handset directory " + shown + ": it belongs to " + uid_text(st.st_uid) +
                ", not to you (" + uid_text(geteuid()) + ")";
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "refusing handset directory " + shown + ": other users can write it (mode " + mode +
                "); make it yours alone with chmod 700 " + shown;
        return false;
    }
    return true;
}

// Reads errno, so it must be called before anything else can change it. The -1 lets a caller
// return the failure directly.
int open_failed(const std::string& shown, std::string& error) {
    error = "cannot use handset directory " + shown + ": " +
            (errno == ENOTDIR ? "not a directory" : strerror(errno));
    return -1;
}

// Opens `path` (relative to `base`) as a directory; a link as its last
// component is followed only when it is the user's own, and read through
// its handle, so that the link checked is the link followed.
int open_dir_at(int base, const std::string& path, const std::string& shown, int links_left,
                std::string& error) {
    std::string parent_path, last;
    split_last(path, parent_path, last);
    // O_PATH needs no read permission on the parent, only the right to reach it. Links in the
    // parent part are followed as usual; only the last component is held to the link rule.
    const int parent = openat(base, parent_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return open_failed(shown, error);
    int fd = openat(parent, last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // With these flags a link and a plain file can fail with the same errno, so the entry is
    // opened again as itself and its type looked at.
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        const int saved = errno;
        const int link = openat(parent, last.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (link >= 0 && fstat(link, &st) == 0 && S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            // The empty name makes readlinkat read the link behind the handle. links_left starts
            // at kMaxLinks, 8, so the eighth link is still followed and a ninth is refused.
            const ssize_t n = st.st_uid == geteuid() && links_left > 0
                                  ? readlinkat(link, "", target, sizeof target - 1)
                                  : -1;
            if (st.st_uid != geteuid())
                error = "refusing handset directory " + shown +
                        ": it is a symbolic link that belongs to " + uid_text(st.st_uid) +
                        ", not to you (" + uid_text(geteuid()) + ")";
            else if (links_left == 0)
                error = "cannot use handset directory " + shown + ": too many symbolic links";
            else if (n <= 0)
                error = "cannot use handset directory " + shown + ": " + strerror(errno);
            else
                fd = open_dir_at(parent, std::string(target, static_cast<size_t>(n)), shown,
                                 links_left - 1, error);
            // The parent stays open until here because a relative target is resolved from the
            // directory holding the link. The inner call has already run check_dir or filled in
            // the error, so its result goes back as it is.
            close(link);
            close(parent);
            return fd;
        }
        if (link >= 0)
            close(link);
        // The second look may have changed errno; the message must give the reason the first open
        // failed.
        errno = saved;
    }
    close(parent);
    if (fd < 0)
        return open_failed(shown, error);
    if (!check_dir(fd, shown, error)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

dir_handle::~dir_handle() {
    if (fd_ >= 0)
        close(fd_);
}

dir_handle::dir_handle(dir_handle&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), refusal_(std::move(other.refusal_)) {
    other.fd_ = -1;
}

dir_handle& dir_handle::operator=(dir_handle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
        path_ = std::move(other.path_);
        refusal_ = std::move(other.refusal_);
    }
    return *this;
}

std::string dir_handle::at(const std::string& name) const {
    // The path leads through this process's descriptor, so it holds only while the handle is open.
    return "/proc/self/fd/" + std::to_string(fd_) + "/" + name;
}

dir_handle handset_dir_open(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "cannot use an empty handset directory name";
        return dir_handle(-1, dir, error);
    }
    const int fd = open_dir_at(AT_FDCWD, dir, dir, kMaxLinks, error);
    return dir_handle(fd, dir, fd < 0 ? error : std::string());
}

dir_handle handset_dir_open(const std::string& dir) {
    std::string error;
    return handset_dir_open(dir, error);
}

dir_handle handset_subdir_open(const dir_handle& parent, const char* name, const std::string& shown,
                               std::string& error) {
    const int fd = openat(parent.fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            errno = ENOTDIR; // a link where a directory must be
        open_failed(shown, error);
        return dir_handle(-1, shown, error);
    }
    if (!check_dir(fd, shown, error)) {
        close(fd);
        return dir_handle(-1, shown, error);
    }
    return dir_handle(fd, shown);
}

int handset_file_open(const dir_handle& dir, const char* name, int flags) {
    return openat(dir.fd(), name, flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int handset_own_file_open(const dir_handle& dir, const char* name) {
    const int fd = handset_file_open(dir, name, O_RDONLY);
    struct stat st {};
    // Type and owner are taken from the open descriptor, so swapping the name afterwards changes
    // nothing. errno is set after the close, which could otherwise overwrite it.
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

std::string handset_file_line(const dir_handle& dir, const char* name) {
    const int fd = handset_own_file_open(dir, name);
    if (fd < 0)
        return {};
    // One read of at most 256 bytes; a longer first line is cut there. "1234\n" gives "1234", and
    // text with no newline is returned whole.
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n <= 0)
        return {};
    const std::string text(buf, static_cast<size_t>(n));
    return text.substr(0, text.find('\n'));
}

bool handset_file_replace(const dir_handle& dir, const std::string& shown, const char* name,
                          const std::string& text, std::string& why) {
    const std::string tmp = std::string(name) + ".new";
    const int fd = handset_file_open(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    bool ok = fd >= 0;
    if (ok) {
        const ssize_t written = write(fd, text.data(), text.size());
        // A short write is what a full disk (or a file size limit) does.
        int error = written < 0 ? errno : ENOSPC;
        ok = written == static_cast<ssize_t>(text.size());
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        errno = error;
    }
    ok = ok && renameat(dir.fd(), tmp.c_str(), dir.fd(), name) == 0;
    if (ok)
        return true;
    why = "cannot write " + shown + "/" + name + ": " + std::strerror(errno);
    unlinkat(dir.fd(), tmp.c_str(), 0);
    return false;
}

} // namespace zel
