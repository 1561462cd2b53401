// Installing the handset's modules into DIR/lib: what a boot does with the
// build's library directory, and what it says when a copy cannot be made.
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "emu/process/install_layout.h"
#include "emu/process/lib_install.h"
#include "support/handset_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zel {
namespace {

// A handset directory and a library source of the test's own.
struct install_dirs {
    std::string dir = test::temp_dir("zel-install");
    std::string from = test::temp_dir("zel-modules");
    ~install_dirs() {
        test::remove_tree(dir);
        test::remove_tree(from);
    }
    // A file of the library directory, or of its module directory when the
    // name is a peer module's.
    void module(const std::string& name, size_t size) {
        const bool peer = name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0;
        const std::string dir = peer ? from + "/" + module_subdir() : from;
        mkdir(dir.c_str(), 0700);
        std::ofstream(dir + "/" + name, std::ios::binary) << std::string(size, 'm');
    }
    std::vector<std::string> install(std::vector<std::string>& problems) const {
        std::string error;
        const dir_handle handle = handset_dir_open(dir, error);
        EXPECT_TRUE(handle) << error;
        return install_libraries(handle, dir, from, problems);
    }
};

off_t size_of(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(LibInstall, CopiesEachModuleAndTheLibraryAsTheDriver) {
    install_dirs d;
    d.module("smem.dll", 10);
    d.module("libzel_time.so", 20);
    d.module("notes.txt", 5);
    std::vector<std::string> problems;
    EXPECT_EQ(d.install(problems), (std::vector<std::string>{"smem.dll", "zel_time.dll"}));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(size_of(d.dir + "/lib/zel_time.dll"), 20);
    EXPECT_EQ(size_of(d.dir + "/lib/notes.txt"), -1);
    struct stat st {};
    ASSERT_EQ(stat((d.dir + "/lib").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The platform's libraries go in by their sonames, which is what the
// driver and the peers ask the dynamic loader for; the library's own, and
// a name for linking (no major) or of a file (the full version), stay out.
TEST(LibInstall, CopiesThePlatformsLibrariesByTheirSonames) {
    install_dirs d;
    for (const char* name :
         {"libzel_core.so.1", "libzel_vek.so.1", "libzel_core.so", "libzel_core.so.1.0.0",
          "libzel_time.so.1", "libother.so.1", "libzel_vek.so.x"})
        d.module(name, 7);
    std::vector<std::string> problems;
    EXPECT_EQ(d.install(problems),
              (std::vector<std::string>{"libzel_core.so.1", "libzel_vek.so.1"}));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(size_of(d.dir + "/lib/libzel_core.so.1"), 7);
    EXPECT_EQ(size_of(d.dir + "/lib/libzel_time.so.1"), -1);
}

// A write that takes less than asked, as on a full disk: the reason given
// is the one the next write reports, never a number left over from an
// earlier call ("File exists", from the library directory already there).
TEST(LibInstall, AShortWriteIsReportedWithItsCause) {
    install_dirs d;
    d.module("big.dll", 300 * 1024);
    d.module("small.dll", 1000);
    ASSERT_EQ(mkdir((d.dir + "/lib").c_str(), 0700), 0) << "so that mkdir leaves EEXIST behind";
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        // A file size limit cuts the copy short as a full disk would; the
        // child alone has it.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100 * 1000, 100 * 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> problems;
        d.install(problems);
        std::string text;
        for (const std::string& p : problems)
            text += p + "\n";
        ssize_t n = write(pipe_fds[1], text.data(), text.size());
        _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipe_fds[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, "cannot install big.dll: " + std::string(strerror(EFBIG)) + "\n");
    EXPECT_EQ(size_of(d.dir + "/lib/small.dll"), 1000) << "the others are installed";
    EXPECT_EQ(size_of(d.dir + "/lib/big.dll"), -1);
    EXPECT_EQ(size_of(d.dir + "/lib/big.dll.new"), -1) << "no partial copy left";
}

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A later boot of the same handset copies only what changed: a module
// rebuilt since, or a copy that is no longer the user's alone.
TEST(LibInstall, ALaterInstallCopiesOnlyWhatChanged) {
    install_dirs d;
    d.module("smem.dll", 10);
    d.module("ril.dll", 10);
    d.module("smd_driver.dll", 10);
    std::vector<std::string> problems;
    d.install(problems);
    const ino_t smem = inode_of(d.dir + "/lib/smem.dll");
    const ino_t ril = inode_of(d.dir + "/lib/ril.dll");
    const ino_t smd = inode_of(d.dir + "/lib/smd_driver.dll");
    struct timespec later[2] = {{0, UTIME_OMIT}, {12345, 678}};
    d.module("ril.dll", 10); // rebuilt: the same size, another time
    ASSERT_EQ(utimensat(AT_FDCWD, (d.from + "/" + module_subdir() + "/ril.dll").c_str(), later, 0),
              0);
    ASSERT_EQ(chmod((d.dir + "/lib/smd_driver.dll").c_str(), 0720), 0);

    EXPECT_EQ(d.install(problems),
              (std::vector<std::string>{"ril.dll", "smd_driver.dll", "smem.dll"}));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(inode_of(d.dir + "/lib/smem.dll"), smem) << "left as it was";
    EXPECT_NE(inode_of(d.dir + "/lib/ril.dll"), ril) << "copied again";
    EXPECT_NE(inode_of(d.dir + "/lib/smd_driver.dll"), smd) << "copied again";
    struct stat st {};
    ASSERT_EQ(stat((d.dir + "/lib/smd_driver.dll").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((d.dir + "/lib/ril.dll").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 12345) << "a copy takes its source's time";
}

TEST(LibInstall, ALibraryDirectoryThatIsALinkIsRefused) {
    install_dirs d;
    d.module("smem.dll", 10);
    const std::string elsewhere = test::temp_dir("zel-elsewhere");
    ASSERT_EQ(symlink(elsewhere.c_str(), (d.dir + "/lib").c_str()), 0);
    std::vector<std::string> problems;
    EXPECT_TRUE(d.install(problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(d.dir + "/lib: not a directory"), std::string::npos) << problems[0];
    EXPECT_EQ(size_of(elsewhere + "/smem.dll"), -1) << "nothing went through the link";
    test::remove_tree(elsewhere);
}

} // namespace
} // namespace zel
