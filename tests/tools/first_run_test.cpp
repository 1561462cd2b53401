// The first run of a new account: no ZEL_HANDSET, a home directory with
// nothing in it, and perhaps an XDG_STATE_HOME that does not exist yet. A
// boot makes the default location's missing parents with the user's usual
// mode and the handset directory itself 0700.
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using zel::test::env_changes;
using zel::test::run_zeltime_env;

struct first_run_case {
    const char* reading;
    const char* xdg_state_home; // under HOME; nullptr: unset
    const char* state_dir;      // under HOME: where the handset's parents start
};

const first_run_case kFirstRuns[] = {
    {"a new account keeps its handset under ~/.local/state", nullptr, "/.local/state"},
    {"an XDG_STATE_HOME not made yet is made", "/xdg/state", "/xdg/state"},
};

void PrintTo(const first_run_case& c, std::ostream* os) {
    *os << c.reading;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    return st.st_mode & 07777;
}

mode_t usual_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0777 & ~mask;
}

class FirstRun : public ::testing::TestWithParam<first_run_case> {
  protected:
    void SetUp() override {
        home = zel::test::temp_dir("zel-home");
        env = {{"HOME", home}, {"ZEL_HANDSET", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}};
        if (GetParam().xdg_state_home)
            env[2].second = home + GetParam().xdg_state_home;
    }
    void TearDown() override {
        run_zeltime_env(env, {"halt"});
        zel::test::remove_tree(home);
    }
    std::string home;
    env_changes env;
};

TEST_P(FirstRun, BootMakesTheDefaultLocation) {
    const first_run_case& c = GetParam();
    auto boot = run_zeltime_env(env, {"boot", "--manual-clock"});
    ASSERT_EQ(boot.status, 0) << c.reading << ": " << boot.err;

    const std::string state = home + c.state_dir;
    EXPECT_EQ(mode_of(state + "/zel-time/handset"), 0700u) << c.reading;
    for (std::string dir = state + "/zel-time"; dir.size() > home.size();
         dir = dir.substr(0, dir.rfind('/')))
        EXPECT_EQ(mode_of(dir), usual_mode()) << c.reading << ": " << dir;
    EXPECT_NE(boot.out.find(state + "/zel-time/handset"), std::string::npos) << boot.out;

    auto status = run_zeltime_env(env, {"status"});
    EXPECT_EQ(status.status, 0) << c.reading << ": " << status.err;
    EXPECT_EQ(run_zeltime_env(env, {"halt"}).status, 0) << c.reading;
}

INSTANTIATE_TEST_SUITE_P(Zeltime, FirstRun, ::testing::ValuesIn(kFirstRuns));

} // namespace
