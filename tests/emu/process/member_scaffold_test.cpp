// A member's files: the lock one member alone holds, and the pid file that
// names it, written beside the lock at once.
#include "emu/process/member_scaffold.h"
#include "support/handset_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace zel {
namespace {

// A file that cannot be opened reads as an empty string, so a missing pid file shows up as a
// failed comparison in the test.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MemberScaffold, OneMemberOfAKindHoldsTheLockAndIsNamedInThePidFile) {
    const std::string dir = test::temp_dir("zel-member");
    std::string error;
    const dir_handle handle = handset_dir_open(dir, error);
    ASSERT_TRUE(handle) << error;
    for (const member_kind* kind : {&kBoardMember, &kDeviceManagerMember}) {
        const int held = member_files_take(handle, dir, *kind, error);
        ASSERT_GE(held, 0) << kind->who << ": " << error;
        EXPECT_EQ(file_text(dir + "/" + kind->pid_file), std::to_string(getpid()) + "\n");
        // The first descriptor is still open, and the same process is refused too: a lock owned by
        // the process as a whole, as fcntl's record locks are, would let this second call through.
        EXPECT_EQ(member_files_take(handle, dir, *kind, error), -1) << kind->who;
        EXPECT_EQ(error, std::string(kind->running) + " already runs in " + dir);
        // Closing the descriptor is the one step taken here to release the lock.
        close(held);
        const int again = member_files_take(handle, dir, *kind, error);
        EXPECT_GE(again, 0) << kind->who << ": the lock is free once its holder lets go";
        close(again);
    }
    test::remove_tree(dir);
}

} // namespace
} // namespace zel
