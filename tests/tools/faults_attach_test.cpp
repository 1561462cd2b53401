// A command line whose time service could not attach to a running handset
// says so and fails, rather than print the private zero record (0,
// 1980-01-06) as if it were the handset's time.
#include "emu/plumbing/handset_shm_name.h"
#include "support/cli_handset.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zel::test::run_zeltime;

struct unattached_case {
    const char* reading;
    bool needs_root;
    std::function<void(const std::string&dir)> spoil, mend;
    const char* says;
};

class CliUnattached : public zel::test::cli_handset {};

std::string shm_name_of(const std::string& dir) {
    std::ifstream in(dir + "/shm.name");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST_F(CliUnattached, TimeCommandsFailWithTheReason) {
    const unattached_case cases[] = {
        {"a directory its group can write", false,
         [](const std::string& d) { chmod(d.c_str(), 0770); },
         [](const std::string& d) { chmod(d.c_str(), 0700); }, "other users can write it"},
        {"another user's handset", true,
         [](const std::string& d) { ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0); },
         [](const std::string& d) { ASSERT_EQ(chown(d.c_str(), 0, 0), 0); },
         "belongs to uid 65534"},
        {"its shared memory gone", false,
         [](const std::string& d) { shm_unlink(shm_name_of(d).c_str()); },
         [](const std::string&) {}, "could not attach to it: the shared memory of the handset"},
    };
    for (const unattached_case& c : cases) {
        SCOPED_TRACE(c.reading);
        if (c.needs_root && geteuid() != 0)
            continue; // only root can give a directory away
        boot();
        c.spoil(dir);
        for (std::vector<std::string> args :
             {std::vector<std::string>{"get", "--secs"}, {"now"}, {"ticks"}, {"ticks", "--ms"}}) {
            SCOPED_TRACE(args[0]);
            const auto r = run_zeltime(dir, args);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(r.out, "") << "no zero record";
            EXPECT_EQ(zel::test::line_count(r.err), 1) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
        c.mend(dir);
        TearDown();
        dir.clear();
    }
}

} // namespace
