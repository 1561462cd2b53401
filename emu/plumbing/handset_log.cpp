#include "handset_log.h"

#include "handset_dir.h"
#include "handset_moment.h"
#include "printable_text.h"
#include "utc_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zel {

bool handset_log_written(const dir_handle& dir, const char* who, const std::string& text,
                         std::string& why) {
    // Only into a directory that passes as a handset's, and never through a
    // link: root's log lines must not land in a file another user chose.
    if (!dir) {
        why = dir.refusal();
        return false;
    }
    // The handset's own time follows the host's, after a tab, which the
    // text cannot hold: printable_text escapes it.
    std::string line = utc_text_now() + " " + who + ": " + printable_text(text, kLogTextLimit);
    if (const std::optional<handset_moment> m = handset_moment_now(dir))
        line += kLogFieldsMark + handset_moment_fields(*m);
    line += "\n";
    const std::string shown = "cannot write " + handset_path(dir.path(), kLogFile) + ": ";
    const int fd = handset_file_open(dir, kLogFile, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        why = shown + std::strerror(errno);
        return false;
    }
    // One write, so that lines never interleave; one that takes less is
    // what a full disk or a file size limit does.
    const ssize_t written = write(fd, line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size()))
        why = shown + (written < 0 ? std::strerror(errno) : std::strerror(ENOSPC));
    close(fd);
    return written == static_cast<ssize_t>(line.size());
}

void handset_log(const dir_handle& dir, const char* who, const std::string& text) {
    std::string ignored; // a line that cannot be written has nowhere else to go
    handset_log_written(dir, who, text, ignored);
}

bool handset_log_written(const std::string& dir, const char* who, const std::string& text,
                         std::string& why) {
    if (dir.empty()) // no handset (an empty ZEL_HANDSET): nowhere to log
        return true;
    const dir_handle handle = handset_dir_open(dir, why);
    return handle && handset_log_written(handle, who, text, why);
}

void handset_log(const std::string& dir, const char* who, const std::string& text) {
    std::string ignored;
    handset_log_written(dir, who, text, ignored);
}

} // namespace zel
