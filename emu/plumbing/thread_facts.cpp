#include "thread_facts.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zel {

namespace {

// A /proc file whole, up to `size` bytes; false when it cannot be read.
bool read_proc(const char* path, char* buf, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t used = 0;
    ssize_t n;
    while (used + 1 < size && (n = read(fd, buf + used, size - 1 - used)) > 0)
        used += static_cast<size_t>(n);
    close(fd);
    buf[used] = 0;
    return used > 0;
}

// The value after "Key:\t" in a status file, up to the end of its line.
std::string status_field(const char* text, const char* key) {
    const size_t key_len = strlen(key);
    for (const char* line = text; *line;) {
        const char* end = strchr(line, '\n');
        const size_t len = end ? static_cast<size_t>(end - line) : strlen(line);
        if (len > key_len && strncmp(line, key, key_len) == 0 && line[key_len] == ':') {
            const char* v = line + key_len + 1;
            while (*v == '\t' || *v == ' ')
                ++v;
            return std::string(v, static_cast<size_t>(line + len - v));
        }
        if (!end)
            break;
        line = end + 1;
    }
    return {};
}

thread_run run_of(char state) {
    switch (state) {
    case 'T': // stopped by a signal
    case 't': // stopped by a tracer
        return thread_run::stopped;
    case 'Z': // dead, waiting to be reaped
    case 'X': // dead
        return thread_run::gone;
    default:
        return thread_run::running;
    }
}

// The device and inode of a maps line ("start-end perms offset dev inode
// path"), and its range.
struct map_line {
    unsigned long start = 0, end = 0, inode = 0;
    char dev[16] = {};
};

bool parse_map_line(const char* line, map_line& m) {
    char perms[8], offset[24];
    return sscanf(line, "%lx-%lx %7s %23s %15s %lu", &m.start, &m.end, perms, offset, m.dev,
                  &m.inode) == 6;
}

// Calls `each` for every line of /proc/<pid>/maps until it returns true;
// false when the file cannot be read.
template <typename F> bool scan_maps(const char* path, F each, bool& found) {
    FILE* f = fopen(path, "re");
    if (!f)
        return false;
    char line[512];
    map_line m;
    found = false;
    while (!found && fgets(line, sizeof line, f))
        if (parse_map_line(line, m))
            found = each(m);
    fclose(f);
    return true;
}

} // namespace

thread_facts thread_facts_read(uint32_t tid) {
    thread_facts facts;
    if (tid == 0)
        return facts;
    char path[64], text[4096];
    snprintf(path, sizeof path, "/proc/%u/status", tid);
    if (!read_proc(path, text, sizeof text)) {
        // No /proc to ask: all the kernel tells is whether the id is in use.
        if (kill(static_cast<pid_t>(tid), 0) == 0 || errno != ESRCH)
            facts.run = thread_run::running;
        return facts;
    }
    const std::string state = status_field(text, "State");
    facts.run = state.empty() ? thread_run::running : run_of(state[0]);
    facts.pid = static_cast<uint32_t>(strtoul(status_field(text, "Tgid").c_str(), nullptr, 10));
    snprintf(path, sizeof path, "/proc/%u/comm", facts.pid);
    if (facts.pid != 0 && read_proc(path, text, sizeof text))
        facts.name.assign(text, strcspn(text, "\n"));
    return facts;
}

mapping_share process_maps_same(uint32_t pid, const void* address) {
    const auto at = reinterpret_cast<unsigned long>(address);
    map_line mine;
    bool found = false;
    if (!scan_maps(
            "/proc/self/maps",
            [&](const map_line& m) {
                mine = m;
                return m.start <= at && at < m.end;
            },
            found) ||
        !found)
        return mapping_share::unknown;
    if (mine.inode == 0) // private memory: no other process sees it
        return pid == static_cast<uint32_t>(getpid()) ? mapping_share::shares
                                                      : mapping_share::does_not;
    char path[64];
    snprintf(path, sizeof path, "/proc/%u/maps", pid);
    if (!scan_maps(
            path,
            [&](const map_line& m) {
                return m.inode == mine.inode && strcmp(m.dev, mine.dev) == 0;
            },
            found))
        return mapping_share::unknown;
    return found ? mapping_share::shares : mapping_share::does_not;
}

} // namespace zel
