// Handsets for command-line tests: booted with zeltime itself (a manual
// clock), halted at the end.
#ifndef ZEL_TESTS_SUPPORT_CLI_HANDSET_H
#define ZEL_TESTS_SUPPORT_CLI_HANDSET_H

#include "handset_fixture.h"
#include "run_zeltime.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zel::test {

class cli_handset : public ::testing::Test {
  protected:
    // zeltime boot --manual-clock [--board-only] OPTIONS in the fixture's
    // directory, made new when it has none yet.
    void boot(std::vector<std::string> options = {}, bool board_only = true) {
        if (dir.empty())
            dir = temp_dir("zel-cli");
        if (board_only)
            options.insert(options.begin(), "--board-only");
        options.insert(options.begin(), {"boot", "--manual-clock"});
        auto r = run_zeltime(dir, options);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void TearDown() override {
        if (dir.empty())
            return;
        run_zeltime(dir, {"halt"});
        remove_tree(dir);
    }
    // The output of a command that must succeed.
    std::string ok(std::vector<std::string> args) {
        auto r = run_zeltime(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    std::string dir;
};

// A handset booted whole (board and device manager) with `zeltime boot` in
// a new directory, halted and removed at the end.
struct booted_handset {
    std::string dir = temp_dir("zel-booted");
    booted_handset() {
        const run_result r = run_zeltime(dir, {"boot", "--manual-clock"});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    ~booted_handset() {
        run_zeltime(dir, {"halt"});
        remove_tree(dir);
    }
    booted_handset(const booted_handset&) = delete;
    booted_handset& operator=(const booted_handset&) = delete;
    // The first line of the file `name` of the directory.
    std::string line_of(const char* name) const {
        std::ifstream in(dir + "/" + name);
        std::string line;
        std::getline(in, line);
        return line;
    }
};

} // namespace zel::test

#endif
