// Live handsets ticked by one clock server: each in a directory of its own,
// with a server directory of the test's own, so that killing its server
// touches no other test's handsets.
#include "emu/boot/handset_boot.h"
#include "emu/clock/clock_server_link.h"
#include "emu/clock/refusal_log.h"
#include "emu/plumbing/segment_map.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/raw_connection.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using zel::test::eventually;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A live board that hands its clock to the servers in `server_dir`, with
// its segment mapped here to read the count.
class live_board {
  public:
    live_board(const std::string& server_dir, zel::clock_mode mode = zel::clock_mode::live)
        : dir_(zel::test::temp_dir("zel-handset")) {
        zel::boot_request r;
        r.board.dir = dir_;
        r.board.mode = mode;
        r.board.clock_server = server_dir;
        r.bin_dir = ZEL_BIN_DIR;
        std::string error;
        if (!zel::handset_boot(r, error))
            ADD_FAILURE() << "boot failed: " << error;
        mapping_ = zel::segment_map(dir_);
        if (!mapping_.segment)
            ADD_FAILURE() << "cannot map the segment of " << dir_;
    }
    ~live_board() {
        zel::segment_unmap(mapping_);
        halt();
        zel::test::remove_tree(dir_);
    }
    void halt() {
        std::string ignored;
        zel::handset_halt(dir_, ignored);
    }
    uint32_t count() const { return mapping_.segment->clock.count(); }
    zel::sleep_clock_page& clock() { return mapping_.segment->clock; }
    std::string log() const { return read_file(dir_ + "/log"); }
    std::string shm_name() const {
        std::string name = read_file(dir_ + "/shm.name");
        return name.substr(0, name.find('\n'));
    }
    size_t times_served() const { return count_of(log(), "clock ticked by the clock server"); }
    pid_t pid() const {
        pid_t p = 0;
        zel::handset_running(dir_, &p);
        return p;
    }
    void request(const std::string& text) {
        std::string answer, error;
        ASSERT_TRUE(zel::board_request(dir_, text, answer, error)) << error;
    }

  private:
    std::string dir_;
    zel::segment_mapping mapping_;
};

class ClockServer : public ::testing::Test {
  protected:
    std::string server_dir = zel::test::temp_dir("zel-clocks") + "/servers";

    void TearDown() override {
        // The server exits by itself once its handsets are gone; one that a
        // test left behind is stopped here.
        for (pid_t p : server_pids())
            if (read_file("/proc/" + std::to_string(p) + "/cmdline").find(server_dir) !=
                std::string::npos)
                kill(p, SIGKILL);
        zel::test::remove_tree(server_dir.substr(0, server_dir.rfind('/')));
    }

    std::string server_log() const { return read_file(server_dir + "/log"); }

    // Every server that logged its start, latest last.
    std::vector<pid_t> server_pids() const {
        std::vector<pid_t> pids;
        std::istringstream in(server_log());
        for (std::string line; std::getline(in, line);)
            if (auto at = line.find("clockd: pid ");
                at != std::string::npos && line.find(" serves ") != std::string::npos)
                pids.push_back(std::stoi(line.substr(at + 12)));
        return pids;
    }
};

// The count moves with the host clock: over `ms`, by about ms * 32.768 ticks.
void expect_counting(const live_board& b, int ms, const char* reading) {
    const uint32_t before = b.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const uint32_t moved = b.count() - before;
    EXPECT_GE(moved, static_cast<uint32_t>(ms * 32768 / 1000 * 9 / 10)) << reading;
    EXPECT_LT(moved, static_cast<uint32_t>(ms * 32768 / 1000 * 10)) << reading;
}

void expect_held(const live_board& b, const char* reading) {
    const uint32_t before = b.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(b.count(), before) << reading;
}

TEST_F(ClockServer, LiveHandsetsShareOneServerAndManualOnesNeedNone) {
    live_board a(server_dir), b(server_dir), manual(server_dir, zel::clock_mode::manual);
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 1 && b.times_served() >= 1; }));
    EXPECT_EQ(server_pids().size(), 1u) << server_log();
    expect_counting(a, 100, "first served handset");
    expect_counting(b, 100, "second served handset");
    EXPECT_EQ(manual.times_served(), 0u);
}

TEST_F(ClockServer, AKilledServerHandsEveryClockBackAndANewOneServesThem) {
    live_board a(server_dir), b(server_dir);
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 1 && b.times_served() >= 1; }));
    const pid_t first = server_pids().back();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    expect_counting(a, 50, "taken back at once");
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 2 && b.times_served() >= 2; }))
        << a.log() << b.log() << server_log();
    EXPECT_NE(server_pids().back(), first);
    EXPECT_NE(a.log().find("the clock server is gone"), std::string::npos);
    expect_counting(a, 100, "served again");
    expect_counting(b, 100, "served again");
}

TEST_F(ClockServer, EachHandsetKeepsItsOwnEnableBit) {
    live_board a(server_dir), b(server_dir);
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 1 && b.times_served() >= 1; }));
    a.request("clock disable");
    expect_held(a, "disabled through the board");
    expect_counting(b, 50, "the other handset runs on");
    // A driver sets the bit in the register page: the server points it out
    // and the board starts counting again.
    a.clock().control.fetch_or(zel::kTickEnable);
    ASSERT_TRUE(eventually([&] { return a.clock().counting.load() == 1; }));
    expect_counting(a, 50, "enabled by a driver's write");
    b.clock().control.fetch_and(~zel::kTickEnable);
    ASSERT_TRUE(eventually([&] { return b.clock().counting.load() == 0; }));
    expect_held(b, "disabled by a driver's write");
    expect_counting(a, 50, "unaffected by the other's driver");
}

TEST_F(ClockServer, AStoppedOrHaltedHandsetCostsTheOthersNothing) {
    auto a = std::make_unique<live_board>(server_dir);
    live_board b(server_dir);
    ASSERT_TRUE(eventually([&] { return a->times_served() >= 1 && b.times_served() >= 1; }));
    const pid_t board = a->pid();
    ASSERT_GT(board, 0) << "no board found to stop; kill(0) would stop this whole test run";
    ASSERT_EQ(kill(board, SIGSTOP), 0);
    expect_counting(b, 100, "beside a stopped board");
    ASSERT_EQ(kill(board, SIGCONT), 0);
    a.reset();
    expect_counting(b, 100, "beside a halted board");
    EXPECT_EQ(server_pids().size(), 1u);
}

bool segment_exists(const std::string& name) {
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// Cutting one handset's segment short (its own user may) makes any access
// to the cut part fault; the server drops that handset alone and serves
// the others on, and halt removes what the damaged handset left.
TEST_F(ClockServer, ATruncatedSegmentCostsOnlyItsOwnHandset) {
    live_board damaged(server_dir), b(server_dir);
    ASSERT_TRUE(eventually([&] { return damaged.times_served() >= 1 && b.times_served() >= 1; }));
    const std::string name = damaged.shm_name();
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(ftruncate(fd, 0), 0);
    close(fd);
    ASSERT_TRUE(eventually([&] {
        return server_log().find("its segment is damaged") != std::string::npos;
    })) << server_log()
        << b.log();
    expect_counting(b, 100, "beside a damaged handset");
    EXPECT_TRUE(eventually([&] {
        return damaged.log().find("cut short under the board") != std::string::npos;
    })) << "the damaged handset's board ends with a word, not as a crash\n"
        << damaged.log();
    EXPECT_EQ(b.log().find("the clock server is gone"), std::string::npos) << b.log();
    EXPECT_EQ(server_pids().size(), 1u) << server_log();
    damaged.halt();
    EXPECT_FALSE(segment_exists(name));
}

// A handset's segment, open as its board passes it to its server.
int segment_fd_of(const live_board& b) {
    return shm_open(b.shm_name().c_str(), O_RDWR | O_CLOEXEC, 0);
}

// A peer that connects and says nothing holds up no registration; the
// server refuses it after a while and says so in its log.
TEST_F(ClockServer, AnIdlePeerDelaysNoRegistration) {
    live_board a(server_dir);
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 1; }));
    const int idle = zel::test::connect_raw(server_dir, "clock-210us.sock");
    ASSERT_GE(idle, 0);
    const int fd = segment_fd_of(a);
    ASSERT_GE(fd, 0);
    std::string error;
    bool nobody = false;
    const int connection = zel::clock_server_register(server_dir, 210, fd, error, nobody);
    EXPECT_GE(connection, 0) << error;
    EXPECT_TRUE(eventually([&] {
        return server_log().find("sent no registration within") != std::string::npos;
    })) << server_log();
    char answer[128] = {};
    EXPECT_GT(recv(idle, answer, sizeof answer - 1, MSG_DONTWAIT), 0);
    EXPECT_EQ(std::string(answer).rfind("error: sent no registration", 0), 0u) << answer;
    EXPECT_TRUE(zel::test::closed_by_server(idle));
    for (int f : {connection, fd, idle})
        if (f >= 0)
            close(f);
}

// Each refused registration is logged with its reason, up to a bound a
// minute, however often a peer asks.
TEST_F(ClockServer, RefusedRegistrationsAreLoggedWithinABound) {
    live_board a(server_dir), manual(server_dir, zel::clock_mode::manual);
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 1; }));
    const int manual_fd = segment_fd_of(manual);
    ASSERT_GE(manual_fd, 0);
    std::string error;
    bool nobody = false;
    EXPECT_LT(zel::clock_server_register(server_dir, 210, manual_fd, error, nobody), 0);
    EXPECT_NE(error.find("a manual clock"), std::string::npos) << error;
    ASSERT_TRUE(eventually([&] {
        return server_log().find("refused a registration: pid ") != std::string::npos &&
               server_log().find("a manual clock") != std::string::npos;
    })) << server_log();
    for (int i = 0; i < 3 * zel::kRefusalsLogged; ++i)
        zel::clock_server_register(server_dir, 210, manual_fd, error, nobody);
    close(manual_fd);
    EXPECT_EQ(count_of(server_log(), "refused a registration"),
              static_cast<size_t>(zel::kRefusalsLogged))
        << server_log();
}

// A server that registers handsets and never ticks them
// (tests/clients/stuck_clockd.cpp), a child of the test, listening in
// `dir`; it writes a line for each registration it takes to `out`.
class stuck_server {
  public:
    stuck_server(const std::string& dir, const std::string& out) : out_(out) {
        mkdir(dir.c_str(), 0700);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
            const std::string program = std::string(ZEL_BIN_DIR) + "/zel-stuck-clockd";
            execl(program.c_str(), program.c_str(), dir.c_str(), "210",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = dir + "/clock-210us.sock";
        EXPECT_TRUE(eventually([&] { return access(socket.c_str(), F_OK) == 0; }));
    }
    ~stuck_server() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    size_t registrations() const { return count_of(read_file(out_), "registered"); }

  private:
    std::string out_;
    pid_t pid_ = -1;
};

// Registered, the board sees the count stand still and takes it back; a
// second time, and the server is distrusted: tried again after a second,
// then two, each registration and fall unlogged.
TEST_F(ClockServer, AServerThatNeverTicksIsDistrustedAndTheLogSaysSoOnce) {
    stuck_server stuck(server_dir, server_dir + "/../stuck.out");
    live_board a(server_dir);
    ASSERT_TRUE(eventually([&] { return stuck.registrations() >= 4; })) << a.log();
    const std::string log = a.log();
    EXPECT_EQ(count_of(log, "fell behind twice"), 1u) << log;
    EXPECT_EQ(a.times_served(), 2u) << log;
    EXPECT_EQ(count_of(log, "the clock server fell behind: the board ticks its clock again"), 1u)
        << log;
    expect_counting(a, 100, "ticked by the board");
}

// A directory the board cannot use for its servers: it says so once, ticks
// its clock, and starts no server there.
TEST_F(ClockServer, AServerDirectoryThatIsNotTheUsersAloneIsRefusedOnceInTheLog) {
    const struct {
        const char* reading;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"writable by others",
         [](const std::string& d) {
             ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
             ASSERT_EQ(chmod(d.c_str(), 0777), 0);
         }},
        {"a file", [](const std::string& d) { std::ofstream(d) << "not a directory\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        c.make(server_dir);
        {
            live_board a(server_dir);
            ASSERT_TRUE(eventually([&] {
                return a.log().find("starts no clock server") != std::string::npos;
            })) << a.log();
            expect_counting(a, 300, "ticked by the board");
            EXPECT_EQ(count_of(a.log(), "starts no clock server"), 1u) << a.log();
            EXPECT_EQ(a.times_served(), 0u);
        }
        EXPECT_TRUE(server_pids().empty());
        zel::test::remove_tree(server_dir);
    }
}

// A directory left mode 0600 let no server run there, and every board
// ticked its own clock with only "no clock server answers" in its log.
TEST_F(ClockServer, AServerDirectoryLeftWithoutItsSearchBitIsMendedAndServes) {
    ASSERT_EQ(mkdir(server_dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(server_dir.c_str(), 0600), 0);
    live_board a(server_dir);
    ASSERT_TRUE(eventually([&] { return a.times_served() >= 1; })) << a.log() << server_log();
    struct stat st {};
    ASSERT_EQ(stat(server_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ClockServer, AServerDirectoryOthersCanWriteIsRefusedInTheBoardsLog) {
    ASSERT_EQ(mkdir(server_dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(server_dir.c_str(), 0777), 0);
    live_board a(server_dir);
    ASSERT_TRUE(eventually([&] {
        return a.log().find("other users can write it") != std::string::npos;
    })) << a.log();
    EXPECT_NE(a.log().find("the board ticks its clock"), std::string::npos) << a.log();
    expect_counting(a, 100, "its own clock thread");
    EXPECT_EQ(a.times_served(), 0u);
}

TEST_F(ClockServer, OffMeansTheBoardTicksItself) {
    live_board a("off");
    expect_counting(a, 100, "its own clock thread");
    EXPECT_EQ(a.times_served(), 0u);
}

} // namespace
