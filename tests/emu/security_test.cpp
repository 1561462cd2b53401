// Nobody but the handset's own user gets in: what a boot leaves is the
// owner's alone, another user can neither talk to the board nor open its
// memory or hive, every channel drops another user's connection, and a
// directory that another user can write is never used as a handset.
// The second user is uid 65534 (support/other_user.h); those tests need
// root and are skipped without it. What a planted file or link in a handset
// directory can make root do is in security_planted_test.cpp.
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/segment_map.h"
#include "emu/registry/registry_hive.h"
#include "support/cli_handset.h"
#include "support/handset_fixture.h"
#include "support/other_user.h"
#include "support/run_zeltime.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zel {
namespace {

using test::as_other_user;
using test::kOtherGid;
using test::kOtherUid;

using test::booted_handset;

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// Every entry below `dir`, with its path.
void walk(const std::string& dir, const std::function<void(const std::string&)>& visit) {
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        visit(path);
        if (S_ISDIR(mode_of(path)))
            walk(path, visit);
    }
    closedir(d);
}

// What another user's connection to a socket gets, in the child.
enum talk_result { kept_out = 0, answered = 1, left_waiting = 2, no_socket = 3 };

// `must_reach`: the socket file must be in reach (the directories on its way
// open for passage), so that only the channel's own check can keep out.
int talk_to(const sockaddr_un& address, bool must_reach = false) {
    struct stat st {};
    if (must_reach && stat(address.sun_path, &st) != 0)
        return no_socket;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return no_socket;
    timeval two_seconds{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &two_seconds, sizeof two_seconds);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return kept_out; // refused at the door
    char answer[256];
    const bool sent = send(fd, "ping", 4, MSG_NOSIGNAL) == 4;
    const ssize_t n = recv(fd, answer, sizeof answer, 0);
    const int error = errno;
    close(fd);
    if (n > 0)
        return answered;
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK))
        return left_waiting; // neither served nor dropped
    (void)sent;              // a send refused by a dropped connection is a drop too
    return kept_out;
}

sockaddr_un address_of(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof a.sun_path) << path;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    return a;
}

TEST(Security, EverythingABootLeavesIsTheOwnersAlone) {
    booted_handset h;
    EXPECT_EQ(mode_of(h.dir) & 07777, 0700u) << "the handset directory";
    int sockets = 0;
    walk(h.dir, [&](const std::string& path) {
        const mode_t m = mode_of(path);
        SCOPED_TRACE(path);
        EXPECT_EQ(m & 077, 0u) << "no access for group or others";
        struct stat st {};
        lstat(path.c_str(), &st);
        EXPECT_EQ(st.st_uid, geteuid());
        if (S_ISSOCK(m)) {
            ++sockets;
            EXPECT_EQ(m & 0777, 0600u) << "a socket";
        }
    });
    EXPECT_GE(sockets, 1) << "the board's control socket at least";
    EXPECT_EQ(mode_of(h.dir + "/" + kHiveFile) & 0777, 0600u) << "the hive";
    EXPECT_EQ(mode_of(h.dir + "/" + kLibDir) & 0777, 0700u) << "the library directory";

    const std::string shm = h.line_of(kShmNameFile);
    ASSERT_FALSE(shm.empty());
    EXPECT_EQ(mode_of("/dev/shm" + shm) & 0777, 0600u) << "the shared memory";
}

TEST(Security, AnotherUserCannotReachTheBoardItsMemoryOrItsHive) {
    SKIP_UNLESS_ROOT();
    booted_handset h;
    const std::string shm = h.line_of(kShmNameFile);
    ASSERT_FALSE(shm.empty());
    const sockaddr_un board = address_of(h.dir + "/" + kBoardSocket);
    const std::string hive_file = h.dir + "/" + kHiveFile;

    EXPECT_EQ(as_other_user([&] { return talk_to(board); }), kept_out);
    EXPECT_EQ(as_other_user([&] {
                  const int rw = shm_open(shm.c_str(), O_RDWR, 0);
                  const int ro = shm_open(shm.c_str(), O_RDONLY, 0);
                  return rw < 0 && ro < 0 ? 0 : 1;
              }),
              0)
        << "the segment opened";
    EXPECT_EQ(as_other_user([&] { return open(hive_file.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0)
        << "the hive opened";

    // The owner still gets in, so the refusals above are the other user's.
    std::string answer, error;
    EXPECT_TRUE(board_request(h.dir, "ping", answer, error)) << error;
}

// The peer check on its own: with the directory opened for passage and the
// sockets for anyone (which no boot does), every channel of the handset
// (the board's, the modem's, the radio layer's) still drops another user's
// connection, while the owner is still served.
TEST(Security, EveryChannelDropsAnotherUsersConnection) {
    SKIP_UNLESS_ROOT();
    booted_handset h;
    ASSERT_EQ(chmod(h.dir.c_str(), 0711), 0);
    std::vector<std::string> sockets;
    walk(h.dir, [&](const std::string& path) {
        if (S_ISSOCK(mode_of(path)))
            sockets.push_back(path);
    });
    ASSERT_GE(sockets.size(), 1u);
    for (const std::string& path : sockets) {
        SCOPED_TRACE(path);
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        const sockaddr_un address = address_of(path);
        EXPECT_EQ(as_other_user([&] { return talk_to(address, true); }), kept_out)
            << "3: the socket is out of reach (is TMPDIR open for passage?)";
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    }
    ASSERT_EQ(chmod(h.dir.c_str(), 0700), 0);
    std::string answer, error;
    EXPECT_TRUE(board_request(h.dir, "ping", answer, error)) << error;
}

struct unsafe_dir_case {
    const char* reading;
    mode_t mode;
    bool other_owner; // needs root
    const char* says;
};

TEST(Security, AHandsetDirectoryAnotherUserCanChangeIsRefused) {
    const unsafe_dir_case cases[] = {
        {"writable by everyone", 0777, false, "other users can write it (mode 0777)"},
        {"writable by everyone, sticky", 01777, false, "other users can write it (mode 1777)"},
        {"writable by its group", 0770, false, "other users can write it (mode 0770)"},
        {"another user's, even if closed to others", 0700, true, "belongs to uid 65534"},
    };
    for (const unsafe_dir_case& c : cases) {
        SCOPED_TRACE(c.reading);
        if (c.other_owner && geteuid() != 0)
            continue; // only root can give a directory away
        const std::string dir = test::temp_dir("zel-unsafe");
        ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
        if (c.other_owner) {
            ASSERT_EQ(chown(dir.c_str(), kOtherUid, kOtherGid), 0);
        }
        const test::run_result r = test::run_zeltime(dir, {"boot", "--manual-clock"});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(handset_running(dir)) << "no board started there";
        EXPECT_EQ(mode_of(dir) & 07777, c.mode) << "the directory is left as it was";
        test::run_zeltime(dir, {"halt"});
        test::remove_tree(dir);
    }
}

// A handset whose directory is opened to others after the boot: no process
// attaches to it, opens its hive or loads its modules from then on.
TEST(Security, AHandsetDirectoryOpenedAfterTheBootIsNoLongerUsed) {
    booted_handset h;
    ASSERT_EQ(chmod(h.dir.c_str(), 0777), 0);
    std::string why;
    segment_mapping m = segment_map(h.dir, &why);
    EXPECT_EQ(m.segment, nullptr);
    segment_unmap(m);
    EXPECT_NE(why.find("other users can write it"), std::string::npos) << why;
    uint32_t code = 0;
    std::string error;
    EXPECT_EQ(hive::open(h.dir, code, error), nullptr);
    EXPECT_EQ(code, ERROR_ACCESS_DENIED) << error;
    EXPECT_FALSE(handset_module_trusted(h.dir, "zel_time.dll", why));
    ASSERT_EQ(chmod(h.dir.c_str(), 0700), 0);

    // The library directory and its modules are held to the same rule.
    const std::string lib = h.dir + "/" + kLibDir;
    EXPECT_TRUE(handset_module_trusted(h.dir, "zel_time.dll", why)) << why;
    ASSERT_EQ(chmod(lib.c_str(), 0777), 0);
    EXPECT_FALSE(handset_module_trusted(h.dir, "zel_time.dll", why));
    ASSERT_EQ(chmod(lib.c_str(), 0700), 0);
    ASSERT_EQ(chmod((lib + "/zel_time.dll").c_str(), 0766), 0);
    EXPECT_FALSE(handset_module_trusted(h.dir, "zel_time.dll", why));
    EXPECT_TRUE(handset_module_trusted(h.dir, "missing.dll", why)) << "the load says it is missing";
}

} // namespace
} // namespace zel
