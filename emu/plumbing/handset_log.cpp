#include "handset_log.h"

#include "handset_dir.h"
#include "handset_dir_handle.h"
#include "printable_text.h"
#include "utc_text.h"

#include <fcntl.h>
#include <unistd.h>

namespace zel {

void handset_log(const std::string& dir, const char* who, const std::string& text) {
    if (dir.empty()) // no handset (an empty ZEL_HANDSET): nowhere to log
        return;
    const std::string line =
        utc_text_now() + " " + who + ": " + printable_text(text, kLogTextLimit) + "\n";
    // Only into a directory that passes as a handset's, and never through a
    // link: root's log lines must not land in a file another user chose.
    std::string untrusted;
    const dir_handle handle = handset_dir_open(dir, untrusted);
    const int fd = handle ? handset_file_open(handle, kLogFile, O_WRONLY | O_APPEND | O_CREAT) : -1;
    if (fd < 0)
        return;
    ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

} // namespace zel
