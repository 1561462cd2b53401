// A handset directory replaced at its path while a call works on it. The
// call opened the directory once and works through that handle, so it
// finishes on the handset it checked and nothing of it reaches the
// directory now at the path; a call made after the replacement opens what
// is there now and is refused for what that is.
#include "emu/plumbing/handset_dir_handle.h"
#include "support/cli_handset.h"
#include "tools/drive/kernel_session.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zel::test::run_zeltime;

class HandsetReplaced : public zel::test::cli_handset {
  protected:
    // The handset's directory moved aside and `mode` made at its path,
    // until the end of the scope.
    struct replaced {
        const std::string& dir;
        std::string moved = dir + ".moved";
        replaced(const std::string& d, mode_t mode) : dir(d) {
            EXPECT_EQ(rename(dir.c_str(), moved.c_str()), 0);
            EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
            EXPECT_EQ(chmod(dir.c_str(), mode), 0);
        }
        ~replaced() {
            std::filesystem::remove_all(dir);
            rename(moved.c_str(), dir.c_str());
        }
    };
};

TEST_F(HandsetReplaced, ACallFinishesOnTheHandsetItOpenedAndALaterOneIsRefused) {
    struct replacement {
        const char* reading;
        mode_t mode;
        const char* later_call_says;
    };
    const replacement cases[] = {
        {"an empty directory of this user's", 0700, "no handset runs in"},
        {"a directory everyone can write", 0777, "other users can write it (mode 0777)"},
    };
    boot();
    int year = 2031;
    for (const replacement& c : cases) {
        SCOPED_TRACE(c.reading);
        const zel::dir_handle opened = zel::handset_dir_open(dir);
        ASSERT_TRUE(opened) << opened.refusal();
        const std::string date = std::to_string(++year) + "-05-06 07:08:09";
        {
            const replaced r(dir, c.mode);
            const auto later = run_zeltime(dir, {"set-time", date});
            EXPECT_EQ(later.status, 1) << later.out;
            EXPECT_EQ(zel::test::line_count(later.err), 1) << later.err;
            EXPECT_NE(later.err.find(c.later_call_says), std::string::npos) << later.err;

            zel::drive::user_time_set(opened, date);
            EXPECT_EQ(zel::drive::rtc_read(opened).clock.year, year);
            EXPECT_NE(zel::test::log_text(r.moved).find("platform clock set to " +
                                                        std::to_string(year) + "-05-06T07:08:09"),
                      std::string::npos)
                << "the log line went to the handset that was opened";
            EXPECT_TRUE(std::filesystem::is_empty(dir)) << "nothing reached the replacement";
        }
        EXPECT_EQ(ok({"rtc"}).rfind("clock: " + std::to_string(year) + "-05-06T07:08:09.000Z", 0),
                  0u)
            << "the handset back at its path has the time set";
    }
}

} // namespace
