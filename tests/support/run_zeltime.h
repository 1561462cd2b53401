// Runs the built zeltime as a user would, in a process of its own.
#ifndef ZEL_TESTS_SUPPORT_RUN_ZELTIME_H
#define ZEL_TESTS_SUPPORT_RUN_ZELTIME_H

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace zel::test {

struct run_result {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out, err;
};

// Changes to the environment zeltime runs in: each variable set to its
// value, or removed where the value is nullopt.
using env_changes = std::vector<std::pair<std::string, std::optional<std::string>>>;

// zeltime ARGS with ZEL_HANDSET set to `handset` (which need not run).
run_result run_zeltime(const std::string& handset, std::vector<std::string> args);

// zeltime ARGS in this process's environment changed by `env`.
run_result run_zeltime_env(const env_changes& env, std::vector<std::string> args);

// Starts zeltime ARGS in the environment changed by `env`, its output to
// out_fd and its errors to err_fd (the test's own when -1); the pid, or -1.
pid_t spawn_zeltime(const env_changes& env, std::vector<std::string> args, int out_fd,
                    int err_fd = -1);

// The number of lines of `text`.
int line_count(const std::string& text);

} // namespace zel::test

#endif
