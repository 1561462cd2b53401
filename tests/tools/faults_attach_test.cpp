// A command line whose time service could not attach to a running handset
// says so and fails, rather than print the private zero record (0,
// 1980-01-06) as if it were the handset's time; a C program learns the
// same reason from zel_time_attached (examples/read_time.c).
#include "emu/plumbing/handset_shm_name.h"
#include "support/cli_handset.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Reads the first line of the file; a missing file gives an empty name.
std::string shm_name_of(const std::string& dir) {
    std::ifstream in(dir + "/shm.name");
    std::string name;
    std::getline(in, name);
    return name;
}

struct program_result {
    int status = -1;
    std::string out; // stdout and stderr
};

// examples/read_time.c, built against the library, on the handset `dir`.
program_result read_time(const std::string& dir) {
    const std::string command = "ZEL_HANDSET='" + dir + "' " ZEL_BIN_DIR "/zel-read-time 2>&1";
    program_result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[1024];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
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
        // The C program is told the reason zeltime gives (zeltime says as
        // well that the handset runs), and prints no zeros.
        const program_result client = read_time(dir);
        EXPECT_EQ(client.status, 1) << client.out;
        ASSERT_EQ(client.out.rfind("read_time: ", 0), 0u) << client.out;
        const std::string why = client.out.substr(11, client.out.size() - 12);
        EXPECT_FALSE(why.empty());
        EXPECT_NE(run_zeltime(dir, {"ticks"}).err.find(why), std::string::npos) << why;
        c.mend(dir);
        TearDown();
        dir.clear();
    }
}

// Attached, it reads the handset's time; where nothing runs, it says so.
TEST_F(CliUnattached, TheLibrarySaysWhetherThisProcessIsAttached) {
    boot();
    ok({"clock", "set", "327680"});
    const program_result attached = read_time(dir);
    EXPECT_EQ(attached.status, 0) << attached.out;
    EXPECT_NE(attached.out.find("\nticks 327680\n"), std::string::npos) << attached.out;
    const program_result none = read_time(dir + "/nothing");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "read_time: no handset runs in " + dir + "/nothing\n");
}

} // namespace
