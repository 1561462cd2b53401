// Installing the handset's modules into DIR/lib: what a boot does with the
// build's library directory, and what it says when a copy cannot be made.
#include "handset_dir.h"
#include "handset_dir_handle.h"
#include "install_layout.h"
#include "lib_install.h"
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
    for (const char* name : {"libzel_core.so.1", "libzel_vek.so.1", "libzel_core.so",
                             "libzel_core.so.1.0.0", "libzel_time.so.1", "libother.so.1",
                             "libzel_vek.so.x"})
        d.module(name, 7);
    std::vector<std::string> problems;
    EXPECT_EQ(d.install(problems), (std::vector<std::string>{"libzel_core.so.1", "libzel_vek.so.1"}));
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
