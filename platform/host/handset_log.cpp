#include "handset_log.h"

#include "handset_dir.h"
#include "printable_text.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace zel {

void handset_log(const std::string& dir, const char* who, const std::string& text) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc;
    gmtime_r(&now.tv_sec, &utc);
    char stamp[40];
    size_t n = strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    snprintf(stamp + n, sizeof stamp - n, ".%03ldZ", now.tv_nsec / 1000000);
    std::string line = std::string(stamp) + " " + who + ": " +
                       printable_text(text, kLogTextLimit) + "\n";
    int fd = open(handset_path(dir, kLogFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                  0600);
    if (fd < 0)
        return;
    ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

} // namespace zel
