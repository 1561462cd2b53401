// What a shell command prints, a line each: for the tests that look at the
// built files with the binary tools (nm, readelf, objdump).
#ifndef ZEL_TESTS_SUPPORT_COMMAND_LINES_H
#define ZEL_TESTS_SUPPORT_COMMAND_LINES_H

#include <string>
#include <vector>

namespace zel::test {

// The lines `command` writes to its standard output, without their
// newlines; empty when it cannot be run.
std::vector<std::string> command_lines(const std::string& command);

} // namespace zel::test

#endif
