#include "handset_log.h"

#include "handset_dir.h"
#include "handset_moment.h"
#include "printable_text.h"
#include "utc_text.h"

#include <fcntl.h>
#include <unistd.h>

namespace zel {

void handset_log(const dir_handle& dir, const char* who, const std::string& text) {
    // Only into a directory that passes as a handset's, and never through a
    // link: root's log lines must not land in a file another user chose.
    const int fd = dir ? handset_file_open(dir, kLogFile, O_WRONLY | O_APPEND | O_CREAT) : -1;
    if (fd < 0)
        return;
    std::string line = utc_text_now() + " " + who + ": " + printable_text(text, kLogTextLimit);
    if (const std::optional<handset_moment> m = handset_moment_now(dir))
        line += kLogFieldsMark + handset_moment_fields(*m);
    line += "\n";
    ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

void handset_log(const std::string& dir, const char* who, const std::string& text) {
    if (dir.empty()) // no handset (an empty ZEL_HANDSET): nowhere to log
        return;
    handset_log(handset_dir_open(dir), who, text);
}

} // namespace zel
