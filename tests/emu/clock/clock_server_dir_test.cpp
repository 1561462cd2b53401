// The clock server directory as a board or a server finds it: made mode
// 0700 whatever the umask, mended when the user's own has another mode,
// refused with its reason when it cannot be made the user's alone.
#include "emu/clock/clock_server_link.h"
#include "support/handset_fixture.h"
#include "support/other_user.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {
namespace {

// Keeps the permission, set-id and sticky bits and drops the file type. A path that cannot be read
// gives 0, which matches none of the modes expected here.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Only the parent exists when a test starts; each test makes `dir` in the state it needs, or
// leaves it missing.
class ClockServerDir : public ::testing::Test {
  protected:
    const std::string parent = test::temp_dir("zel-clocks");
    const std::string dir = parent + "/servers";
    void TearDown() override { test::remove_tree(parent); }
};

TEST_F(ClockServerDir, AMissingOneIsMadeTheUsersAloneWhateverTheUmask) {
    // A plain mkdir with 0700 would come out as 0600 under 0177 and as 0 under 0777.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0177}, mode_t{0777}}) {
        const mode_t old = umask(mask);
        std::string error;
        const bool ready = clock_server_dir_ready(dir, error);
        // The umask belongs to the whole process, so it is put back before any check can report or
        // return.
        umask(old);
        EXPECT_TRUE(ready) << "umask " << std::oct << mask << ": " << error;
        EXPECT_EQ(mode_of(dir), 0700u) << "umask " << std::oct << mask;
        rmdir(dir.c_str());
    }
}

TEST_F(ClockServerDir, TheUsersOwnWithAnotherModeIsMended) {
    // 0600 lets nobody but root reach the socket; 0500 lets no server make it.
    for (const mode_t found : {mode_t{0600}, mode_t{0500}, mode_t{0755}, mode_t{0711}}) {
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        // Set by chmod because the mode given to mkdir is filtered by the umask. None of these
        // modes lets others write, which is what separates them from the refused 0770 below.
        ASSERT_EQ(chmod(dir.c_str(), found), 0);
        std::string error;
        EXPECT_TRUE(clock_server_dir_ready(dir, error)) << std::oct << found << ": " << error;
        EXPECT_EQ(mode_of(dir), 0700u) << "found " << std::oct << found;
        rmdir(dir.c_str());
    }
}

TEST_F(ClockServerDir, OneThatCannotBeMadeTheUsersAloneIsRefusedWithItsReason) {
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0770), 0);
    std::string error;
    EXPECT_FALSE(clock_server_dir_ready(dir, error));
    EXPECT_NE(error.find("other users can write it"), std::string::npos) << error;
    EXPECT_EQ(mode_of(dir), 0770u) << "what others may have put there is not taken on";
    // Frees the name so that a plain file can take it.
    rmdir(dir.c_str());

    const int file = open(dir.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    close(file);
    // Emptied so that the second reason cannot be one left by the first call.
    error.clear();
    EXPECT_FALSE(clock_server_dir_ready(dir, error));
    EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
}

TEST_F(ClockServerDir, AnotherUsersIsRefusedAndLeftAsItIs) {
    SKIP_UNLESS_ROOT();
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), test::kOtherUid, test::kOtherGid), 0);
    // A mode that would be mended on the user's own directory, so the refusal must come from the
    // owner. It is still 0600 afterwards, even though root could have changed it.
    ASSERT_EQ(chmod(dir.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(clock_server_dir_ready(dir, error));
    EXPECT_NE(error.find("belongs to uid 65534"), std::string::npos) << error;
    EXPECT_EQ(mode_of(dir), 0600u);
}

} // namespace
} // namespace zel
