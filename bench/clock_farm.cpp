/*
 * Finds the processes behind benchmark handsets from server and board logs, /proc command lines
 * and the handset directory. Each call reads afresh and keeps no state, so callers can poll. A pid
 * from the server log may be stale until clock_server_of checks it.
 */
#include "clock_farm.h"

#include "emu/plumbing/handset_dir_handle.h"
#include "emu/process/handset_members.h"

#include <fstream>
#include <sstream>

namespace zel::bench {

std::vector<pid_t> clock_server_pids(const std::string& dir) {
    std::vector<pid_t> pids;
    std::ifstream log(dir + "/log");
    // An unopened log yields an empty list. The prefix is 12 characters, so "clockd: pid 4321
    // serves" gives 4321.
    for (std::string line; std::getline(log, line);)
        if (auto at = line.find("clockd: pid ");
            at != std::string::npos && line.find(" serves ") != std::string::npos)
            pids.push_back(static_cast<pid_t>(std::stol(line.substr(at + 12))));
    return pids;
}

bool clock_server_of(pid_t pid, const std::string& dir) {
    if (pid <= 0)
        return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::stringstream s;
    s << in.rdbuf();
    std::string args = s.str();
    // Arguments end in NUL, the last too, so spaces make dir match only whole: "/t/clocks" misses
    // "/t/clocks2".
    for (char& c : args)
        if (c == '\0')
            c = ' ';
    return args.find("zel-clockd") != std::string::npos &&
           args.find(" " + dir + " ") != std::string::npos;
}

bool clock_served(const booted_board& b) {
    std::ifstream log(b.dir() + "/log");
    for (std::string line; std::getline(log, line);)
        if (line.find("clock ticked by the clock server") != std::string::npos)
            return true;
    return false;
}

std::vector<pid_t> handset_pids(const booted_board& b) {
    std::vector<pid_t> pids{b.pid()};
    std::string error;
    const dir_handle dir = handset_dir_open(b.dir(), error);
    // Without a verified device manager, the board's pid is returned alone, with no error.
    if (dir) {
        const handset_member devmgr = find_member(dir, kDeviceManagerMember);
        if (devmgr.state == member_state::verified && devmgr.pid > 0)
            pids.push_back(devmgr.pid);
    }
    return pids;
}

} // namespace zel::bench
