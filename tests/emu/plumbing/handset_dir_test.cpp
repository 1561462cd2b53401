// Which handset a process attaches to by its environment: ZEL_HANDSET, else
// the per-user default under XDG_STATE_HOME or HOME. A ZEL_HANDSET set
// empty names no handset, never the default. Each test runs in a process of
// its own, so the environment is the test's to change.
#include "emu/plumbing/handset_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct env_case {
    const char* reading;
    const char* handset; // ZEL_HANDSET; nullptr: unset
    const char* state;   // XDG_STATE_HOME; nullptr: unset
    const char* expected;
};

const env_case kCases[] = {
    {"ZEL_HANDSET names the handset", "/tmp/h", "/s", "/tmp/h"},
    {"an empty ZEL_HANDSET names none", "", "/s", ""},
    {"unset, the default is under XDG_STATE_HOME", nullptr, "/s", "/s/zel-time/handset"},
    {"a relative XDG_STATE_HOME is ignored", nullptr, "rel",
     "/home/u/.local/state/zel-time/handset"},
    {"an empty XDG_STATE_HOME is ignored", nullptr, "", "/home/u/.local/state/zel-time/handset"},
    {"with neither, under HOME", nullptr, nullptr, "/home/u/.local/state/zel-time/handset"},
};

void set_or_unset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(HandsetDir, FromTheEnvironment) {
    setenv("HOME", "/home/u", 1);
    for (const env_case& c : kCases) {
        set_or_unset(zel::kHandsetEnv, c.handset);
        set_or_unset("XDG_STATE_HOME", c.state);
        EXPECT_EQ(zel::handset_dir_from_env(), c.expected) << c.reading;
    }
}

} // namespace
