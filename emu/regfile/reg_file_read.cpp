// Reading a .reg file: a regular file of at most kMaxRegFileBytes, read in
// pieces, so that a device, a FIFO or an endless file is refused at once
// instead of filling memory or waiting for a writer.
#include "reg_file.h"

#include "emu/plumbing/printable_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

const char* kind_of(mode_t mode) {
    return S_ISDIR(mode)    ? "a directory"
           : S_ISFIFO(mode) ? "a FIFO"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISSOCK(mode) ? "a socket"
                            : "not a plain file";
}

std::string limit_text() {
    return std::to_string(kMaxRegFileBytes >> 20) + " MiB";
}

struct fd_closer {
    int fd;
    ~fd_closer() { ::close(fd); }
};

// The whole file into `text`; `error` names what is wrong, without the path.
bool read_bounded(const std::string& path, std::string& text, std::string& error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    fd_closer closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string(kind_of(st.st_mode)) + ", not a regular file";
        return false;
    }
    const std::string too_large = "larger than " + limit_text() + ", the most a .reg file holds";
    if (st.st_size > static_cast<off_t>(kMaxRegFileBytes)) {
        error = too_large;
        return false;
    }
    text.clear();
    char piece[65536];
    for (;;) { // the file may grow while it is read
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (text.size() + static_cast<size_t>(n) > kMaxRegFileBytes) {
            error = too_large;
            return false;
        }
        text.append(piece, static_cast<size_t>(n));
    }
}

} // namespace

bool reg_read_file(const std::string& path, reg_file& out, std::string& error, reg_header header) {
    std::string text;
    const std::string shown = printable_text(path);
    if (!read_bounded(path, text, error)) {
        error = shown + ": " + error;
        return false;
    }
    reg_error e;
    if (reg_parse(text, out, e, header))
        return true;
    error = shown + ":" + std::to_string(e.line) + ": " + e.message;
    return false;
}

} // namespace zel
