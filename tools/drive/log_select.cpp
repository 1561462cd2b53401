#include "log_select.h"

#include <deque>

namespace zel::drive {

namespace {

// "2026-12-23T11:49:37.734Z ..."
bool has_stamp(const std::string& line) {
    return line.size() >= 24 && line[4] == '-' && line[10] == 'T' && line[23] == 'Z';
}

} // namespace

std::vector<std::string> log_select(std::istream& in, const log_selection& s) {
    std::deque<std::string> picked;
    bool taking = s.since.empty();
    for (std::string line; std::getline(in, line);) {
        if (!s.since.empty() && has_stamp(line))
            taking = line.compare(0, s.since.size(), s.since) >= 0;
        if (!taking || s.last == 0)
            continue;
        if (picked.size() == s.last)
            picked.pop_front();
        picked.push_back(std::move(line));
    }
    return {picked.begin(), picked.end()};
}

} // namespace zel::drive
