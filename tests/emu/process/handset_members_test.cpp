// A handset's members and their locks: a member is found whatever else
// locks files meanwhile (a list of every lock on the host, read in pieces
// while locks come and go, once lost the board's line), and a member
// starting while someone looks whether one runs still takes its lock.
#include "emu/process/handset_members.h"
#include "support/handset_fixture.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Files locked, each held open, in a directory of the test's own.
std::vector<int> locked_files(const std::string& dir, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd =
            open((dir + "/" + std::to_string(i)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        flock(fd, LOCK_EX);
        fds.push_back(fd);
    }
    return fds;
}

TEST(HandsetMembers, TheBoardIsFoundWhileOtherLocksComeAndGo) {
    zel::test::handset h;
    const std::string scratch = zel::test::temp_dir("zel-locks");
    // Enough lines that /proc/locks takes several reads, and some that
    // come and go ahead of the board's.
    std::vector<int> held = locked_files(scratch, 200);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (unsigned i = 0; !stop; ++i) {
            const int fd = held[i % held.size()];
            flock(fd, LOCK_UN);
            flock(fd, LOCK_EX);
        }
    });
    int missed = 0;
    for (int i = 0; i < 3000; ++i)
        missed += !zel::handset_running(h.dir());
    stop = true;
    churn.join();
    for (int fd : held)
        close(fd);
    zel::test::remove_tree(scratch);
    EXPECT_EQ(missed, 0) << "the board was missed while it ran";
}

TEST(HandsetMembers, AMemberTakesItsLockPastALookButNotPastAnotherMember) {
    const std::string dir = zel::test::temp_dir("zel-lock");
    const std::string file = dir + "/member.lock";
    const int looker = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int member = open(file.c_str(), O_RDWR | O_CLOEXEC);
    // A look: find_member's shared lock, dropped a moment later.
    ASSERT_EQ(flock(looker, LOCK_SH | LOCK_NB), 0);
    std::thread done_looking([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flock(looker, LOCK_UN);
    });
    EXPECT_TRUE(zel::member_lock_take(member));
    done_looking.join();
    // Now the member holds it: a second one is refused at once.
    const int second = open(file.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_FALSE(zel::member_lock_take(second));
    for (int fd : {looker, member, second})
        close(fd);
    zel::test::remove_tree(dir);
}

} // namespace
