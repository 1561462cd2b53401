/*
 * Runs a command through the shell and gathers its output byte by byte, so a line may have any
 * length.
 */
#include "command_lines.h"

#include <cstdio>

namespace zel::test {

std::vector<std::string> command_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    std::string line;
    for (int c; (c = fgetc(p)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    // Output "a\nb" leaves b in hand here; "a\nb\n" leaves nothing.
    if (!line.empty())
        lines.push_back(line);
    pclose(p);
    return lines;
}

} // namespace zel::test
