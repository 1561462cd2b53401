// What a handset directory holds is only names: a pid file, a lock, the name
// of a shared-memory segment, a link to the directory itself. Planted by
// someone who wants a process killed or another handset's memory gone, they
// must make `halt` and `boot` do nothing of the kind. The cases with a
// second user (uid 65534) need root and are skipped without it.
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_segment.h"
#include "support/child_process.h"
#include "support/cli_handset.h"
#include "support/other_user.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {
namespace {

using test::booted_handset;
using test::child_process;
using test::run_zeltime;

// Whether `pid` is a process that has not ended (a zombie has).
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_field, name, state;
    return stat >> pid_field >> name >> state && state != "Z" && state != "X";
}

void plant(const std::string& path, const std::string& text) {
    std::ofstream(path) << text << "\n";
}

// A process that holds the lock on `path` (made if missing) until it ends.
std::unique_ptr<child_process> lock_holder(const std::string& path, bool as_other_user = false) {
    return std::make_unique<child_process>([path, as_other_user] {
        if (as_other_user && (setgroups(0, nullptr) != 0 || setgid(test::kOtherGid) != 0 ||
                              setuid(test::kOtherUid) != 0))
            _exit(90);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(91);
    });
}

pid_t pid_in(const booted_handset& h, const char* file) {
    return static_cast<pid_t>(std::atoi(h.line_of(file).c_str()));
}

enum class named { bystander, lock_holder_itself, other_board, other_device_manager };

struct planted_pid_case {
    const char* reading;
    const char* pid_file;
    named who;
    bool lock_held; // by a process of this user that is no member
};

TEST(SecurityPlanted, APlantedPidFileKillsNothing) {
    const planted_pid_case cases[] = {
        {"a bystander, the lock free", kBoardPidFile, named::bystander, false},
        {"a bystander, the lock held by another process", kBoardPidFile, named::bystander, true},
        {"the process holding the lock, which is no board", kBoardPidFile,
         named::lock_holder_itself, true},
        {"the board of another handset", kBoardPidFile, named::other_board, true},
        {"the device manager of another handset", kDevmgrPidFile, named::other_device_manager,
         true},
    };
    booted_handset other;
    const pid_t other_board = pid_in(other, kBoardPidFile);
    const pid_t other_devmgr = pid_in(other, kDevmgrPidFile);
    ASSERT_TRUE(alive(other_board) && alive(other_devmgr));
    for (const planted_pid_case& c : cases) {
        SCOPED_TRACE(c.reading);
        const std::string dir = test::temp_dir("zel-planted");
        const char* lock_file = c.pid_file == kBoardPidFile ? kBoardLockFile : kDevmgrLockFile;
        child_process bystander([] {});
        std::unique_ptr<child_process> holder;
        if (c.lock_held)
            holder = lock_holder(dir + "/" + lock_file);
        const pid_t target = c.who == named::bystander            ? bystander.pid()
                             : c.who == named::lock_holder_itself ? holder->pid()
                             : c.who == named::other_board        ? other_board
                                                                  : other_devmgr;
        plant(dir + "/" + c.pid_file, std::to_string(target));

        // With the lock free nothing runs there, which halt says and
        // succeeds; a held lock that no member holds is a refusal.
        const test::run_result r = run_zeltime(dir, {"halt"});
        EXPECT_EQ(r.status != 0, c.lock_held) << r.out << r.err;
        if (c.lock_held) {
            EXPECT_NE(r.err.find("alone: pid " + std::to_string(target)), std::string::npos)
                << r.err;
        }
        EXPECT_TRUE(alive(target)) << "pid " << target << " was killed";
        if (holder) {
            EXPECT_TRUE(alive(holder->pid())) << "the lock's holder was killed";
        }
        holder.reset();
        test::remove_tree(dir);
    }
    EXPECT_TRUE(alive(other_board) && alive(other_devmgr));
    EXPECT_EQ(run_zeltime(other.dir, {"status"}).status, 0) << "the other handset runs on";
}

// Another user's directory, with a lock that user holds and a pid file
// naming a process of root's: refused as a whole, before any file in it is
// read.
TEST(SecurityPlanted, AnotherUsersDirectoryIsNeverActedOn) {
    SKIP_UNLESS_ROOT();
    const std::string dir = test::temp_dir("zel-planted");
    ASSERT_EQ(chown(dir.c_str(), test::kOtherUid, test::kOtherGid), 0);
    child_process bystander([] {});
    const auto holder = lock_holder(dir + "/" + kBoardLockFile, true);
    plant(dir + "/" + kBoardPidFile, std::to_string(bystander.pid()));
    for (const char* command : {"halt", "status"}) {
        SCOPED_TRACE(command);
        const test::run_result r = run_zeltime(dir, {command});
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(alive(bystander.pid()));
    }
    EXPECT_NE(run_zeltime(dir, {"halt"}).err.find("belongs to uid 65534"), std::string::npos);
    test::remove_tree(dir);
}

// A segment of this user's, made by the test: `name`, `size` bytes of zeros.
void make_segment(const std::string& name, size_t size) {
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
}

bool segment_exists(const std::string& name) {
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

std::string random_hex16() {
    std::random_device rd;
    char id[20];
    std::snprintf(id, sizeof id, "%08x%08x", rd(), rd());
    return id;
}

TEST(SecurityPlanted, APlantedShmNameRemovesNothing) {
    booted_handset other;
    const std::string others = other.line_of(kShmNameFile);
    const std::string own_form = "/zel-time." + std::to_string(geteuid()) + ".";
    const std::string not_the_form = "/zel-planted." + random_hex16();
    const std::string no_magic = own_form + random_hex16();
    make_segment(not_the_form, sizeof(handset_segment));
    make_segment(no_magic, sizeof(handset_segment));
    std::string other_users;
    if (geteuid() == 0) {
        // In this user's form, but made by the other user.
        other_users = own_form + random_hex16();
        EXPECT_EQ(test::as_other_user([&] {
                      const int fd = shm_open(other_users.c_str(), O_RDWR | O_CREAT, 0600);
                      return fd >= 0 && ftruncate(fd, sizeof(handset_segment)) == 0 ? 0 : 1;
                  }),
                  0);
    }
    const struct {
        const char* reading;
        std::string name;
    } cases[] = {
        {"another running handset's", others},
        {"a name not of a handset's form", not_the_form},
        {"a handset's form, but no handset's memory", no_magic},
        {"a handset's form, but another user's memory", other_users},
    };
    for (const auto& c : cases) {
        if (c.name.empty())
            continue; // the other user needs root
        SCOPED_TRACE(c.reading);
        const std::string dir = test::temp_dir("zel-planted");
        plant(dir + "/" + kShmNameFile, c.name);
        run_zeltime(dir, {"halt"});
        EXPECT_TRUE(segment_exists(c.name)) << c.name << " was removed";
        test::remove_tree(dir);
    }
    EXPECT_EQ(run_zeltime(other.dir, {"get", "--secs"}).status, 0) << "the other handset answers";
    for (const std::string& name : {not_the_form, no_magic, other_users})
        if (!name.empty())
            shm_unlink(name.c_str());
}

// What the checks above must not get in the way of: the memory of a board
// that was killed is removed by the next halt.
TEST(SecurityPlanted, AKilledBoardsMemoryIsStillRemoved) {
    booted_handset h;
    const std::string name = h.line_of(kShmNameFile);
    for (const char* file : {kDevmgrPidFile, kBoardPidFile}) {
        const pid_t pid = pid_in(h, file);
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        EXPECT_TRUE(test::eventually([pid] { return !alive(pid); }));
    }
    ASSERT_TRUE(segment_exists(name));
    run_zeltime(h.dir, {"halt"});
    EXPECT_FALSE(segment_exists(name));
}

std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    if (d)
        closedir(d);
    return names;
}

// Another user's link, in a directory anyone may add to (as /tmp is), to a
// directory of root's: root's boot through it would make that directory
// 0700 and fill it with handset files.
TEST(SecurityPlanted, AnotherUsersLinkAsTheHandsetIsRefused) {
    SKIP_UNLESS_ROOT();
    const std::string shared = test::temp_dir("zel-shared");
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string target = test::temp_dir("zel-target");
    ASSERT_EQ(chmod(target.c_str(), 0755), 0);
    plant(target + "/keep", "root's");
    const std::string link = shared + "/h";
    ASSERT_EQ(test::as_other_user([&] { return symlink(target.c_str(), link.c_str()); }), 0);

    for (const char* command : {"boot", "halt", "status"}) {
        SCOPED_TRACE(command);
        const test::run_result r = run_zeltime(link, {command});
        EXPECT_NE(r.status, 0);
        if (std::string(command) != "status") {
            EXPECT_NE(r.err.find("symbolic link that belongs to uid 65534"), std::string::npos)
                << r.err;
        }
    }
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "the link's target was changed";
    EXPECT_EQ(entries_of(target), std::vector<std::string>{"keep"});
    test::remove_tree(shared);
    test::remove_tree(target);
}

// A link of the user's own is theirs to point where they like.
TEST(SecurityPlanted, AUsersOwnLinkIsFollowed) {
    const std::string parent = test::temp_dir("zel-link");
    const std::string target = parent + "/handset";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const std::string link = parent + "/h";
    ASSERT_EQ(symlink("handset", link.c_str()), 0) << "a relative link";
    const test::run_result boot = run_zeltime(link, {"boot", "--manual-clock", "--board-only"});
    EXPECT_EQ(boot.status, 0) << boot.err;
    EXPECT_EQ(run_zeltime(link, {"status"}).status, 0);
    struct stat st {};
    EXPECT_EQ(stat((target + "/" + kBoardSocket).c_str(), &st), 0)
        << "the handset is in the target";
    const test::run_result halt = run_zeltime(link, {"halt"});
    EXPECT_EQ(halt.status, 0) << halt.err;
    test::remove_tree(parent);
}

} // namespace
} // namespace zel
