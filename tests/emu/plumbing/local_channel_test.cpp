// The accept loop of a local channel under more connections than it serves:
// idle ones make room for real requests, idle ones are dropped after the
// time-out, and a newcomer finding every place busy is told so. Listening
// makes its socket mode 0600 whatever the umask, and leaves the umask of
// the process, which its other threads create files with, alone.
#include "emu/plumbing/local_channel.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/raw_connection.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zel {
namespace {

constexpr const char* kName = "test.sock";

// An accept loop on DIR/test.sock with small limits; the handler answers
// "ok REQUEST", or, for "hold", waits until released.
class channel_server {
  public:
    explicit channel_server(channel_limits limits) : dir_(test::temp_dir("zel-channel")) {
        std::string error;
        listener_ = channel_listen(dir_, kName, error);
        EXPECT_GE(listener_, 0) << error;
        loop_ = std::thread([this, limits] {
            channel_accept_loop(
                listener_, [this](const std::string& r) { return answer(r); }, limits);
        });
    }
    ~channel_server() {
        release();
        shutdown(listener_, SHUT_RDWR);
        loop_.join();
        close(listener_);
        test::remove_tree(dir_);
    }
    const std::string& dir() const { return dir_; }
    void release() {
        std::lock_guard guard(mutex_);
        released_ = true;
        go_.notify_all();
    }
    int holding() {
        std::lock_guard guard(mutex_);
        return holding_;
    }
    bool request(const std::string& text, std::string& answer) {
        std::string error;
        return channel_request(dir_, kName, text, answer, error, 2000);
    }

  private:
    // Runs for several connections at once, so the shared state is touched only under the mutex.
    // The count goes up before the wait, and the predicate covers a release that came first.
    std::string answer(const std::string& request) {
        if (request == "hold") {
            std::unique_lock guard(mutex_);
            ++holding_;
            go_.wait(guard, [this] { return released_; });
        }
        return "ok " + request;
    }

    std::string dir_;
    int listener_ = -1;
    std::thread loop_;
    std::mutex mutex_;
    std::condition_variable go_;
    bool released_ = false;
    int holding_ = 0;
};

TEST(LocalChannel, AFloodOfIdleConnectionsNeverKeepsARequestOut) {
    // Four places and a time-out far longer than the test, so connections are cut off to make room
    // and not for their age.
    channel_server server({4, 60000});
    std::vector<int> flood;
    for (int i = 0; i < 40; ++i) {
        const int fd = test::connect_raw(server.dir(), kName);
        ASSERT_GE(fd, 0) << "connection " << i;
        flood.push_back(fd);
    }
    std::string answer;
    ASSERT_TRUE(server.request("ping", answer));
    EXPECT_EQ(answer, "ok ping");
    int cut_off = 0;
    for (int fd : flood) {
        // Asked before the close, after which the descriptor says nothing about the server.
        cut_off += test::closed_by_server(fd);
        close(fd);
    }
    EXPECT_GE(cut_off, 40 - 4) << "at most 4 are served at once";
}

TEST(LocalChannel, AnIdleConnectionIsDroppedAfterTheTimeOut) {
    channel_server server({4, 100});
    const int fd = test::connect_raw(server.dir(), kName);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(test::eventually([&] { return test::closed_by_server(fd); }));
    close(fd);
}

TEST(LocalChannel, ANewcomerFindingEveryPlaceBusyIsToldSo) {
    channel_server server({2, 60000});
    std::vector<int> busy;
    for (int i = 0; i < 2; ++i) {
        const int fd = test::connect_raw(server.dir(), kName);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, "hold", 4, MSG_NOSIGNAL), 4);
        busy.push_back(fd);
    }
    // Until both handlers are entered, a connection may still count as idle and be dropped for the
    // newcomer, which would then be served.
    ASSERT_TRUE(test::eventually([&] { return server.holding() == 2; }));
    std::string answer;
    // The refusal arrives as an ordinary answer, so the request itself succeeds.
    ASSERT_TRUE(server.request("ping", answer));
    EXPECT_EQ(answer.rfind("error: busy", 0), 0u) << answer;
    server.release();
    for (int fd : busy) {
        char buf[16];
        // Seven bytes are "ok hold".
        EXPECT_EQ(recv(fd, buf, sizeof buf, 0), 7) << "the held request is answered";
        close(fd);
    }
    ASSERT_TRUE(server.request("ping", answer));
    EXPECT_EQ(answer, "ok ping");
}

// Another user's peer is refused in tests/emu/security_test.cpp (it needs
// root); here, a peer of this user is taken and named, and what is no
// socket is refused.
TEST(LocalChannel, APeerOfThisUserIsTakenWithItsPid) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    pid_t pid = 0;
    EXPECT_TRUE(channel_peer_is_own_user(pair[0], &pid));
    EXPECT_EQ(pid, getpid());
    EXPECT_TRUE(channel_peer_is_own_user(pair[1]));
    close(pair[0]);
    close(pair[1]);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    EXPECT_FALSE(channel_peer_is_own_user(pipe_fds[0]));
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    EXPECT_FALSE(channel_peer_is_own_user(-1));
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A board listens on its channels while its link thread starts a clock
// server, which makes its directory: a umask changed around the bind for
// the socket's sake would reach that directory too.
TEST(LocalChannel, ListeningLeavesTheModeOfWhatOtherThreadsMakeAlone) {
    const std::string dir = test::temp_dir("zel-channel");
    const mode_t mask = umask(0);
    umask(mask);
    std::atomic<bool> done{false};
    std::thread listening([&] {
        std::string error;
        while (!done.load()) {
            const int fd = channel_listen(dir, kName, error);
            if (fd >= 0)
                close(fd);
        }
    });
    int wrong = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string made = dir + "/made-" + std::to_string(i);
        ASSERT_EQ(mkdir(made.c_str(), 0700), 0);
        wrong += mode_of(made) != (0700 & ~mask);
    }
    done = true;
    listening.join();
    EXPECT_EQ(wrong, 0) << "of 300 directories made beside a listening thread";
    test::remove_tree(dir);
}

TEST(LocalChannel, TheSocketIsTheUsersAloneWhateverTheUmask) {
    const std::string dir = test::temp_dir("zel-channel");
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        const mode_t old = umask(mask);
        std::string error;
        const int fd = channel_listen(dir, kName, error);
        umask(old);
        ASSERT_GE(fd, 0) << error;
        EXPECT_EQ(mode_of(dir + "/" + kName), 0600u) << "umask " << std::oct << mask;
        close(fd);
    }
    test::remove_tree(dir);
}

} // namespace
} // namespace zel
