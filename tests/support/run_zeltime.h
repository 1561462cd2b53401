// Runs the built zeltime as a user would, in a process of its own.
#ifndef ZEL_TESTS_SUPPORT_RUN_ZELTIME_H
#define ZEL_TESTS_SUPPORT_RUN_ZELTIME_H

#include <string>
#include <vector>

namespace zel::test {

struct run_result {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out, err;
};

// zeltime ARGS with ZEL_HANDSET set to `handset` (which need not run).
run_result run_zeltime(const std::string& handset, std::vector<std::string> args);

// The number of lines of `text`.
int line_count(const std::string& text);

} // namespace zel::test

#endif
