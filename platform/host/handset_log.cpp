/*
 * Appends one UTC-stamped line to the handset's log, best effort: a failed open or write is
 * dropped, and the caller is not told.
 */
#include "handset_log.h"

#include "handset_dir.h"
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
    int fd = open(handset_path(dir, kLogFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                  0600);
    if (fd < 0)
        return;
    // Under O_APPEND each line goes to the file's current end, even when several processes log.
    ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

} // namespace zel
