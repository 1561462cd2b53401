// Live handsets ticked by one clock server: each in a directory of its own,
// with a server directory of the test's own, so that killing its server
// touches no other test's handsets.
#include "emu/boot/handset_boot.h"
#include "emu/plumbing/segment_map.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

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
    ASSERT_EQ(kill(a->pid(), SIGSTOP), 0);
    expect_counting(b, 100, "beside a stopped board");
    ASSERT_EQ(kill(a->pid(), SIGCONT), 0);
    a.reset();
    expect_counting(b, 100, "beside a halted board");
    EXPECT_EQ(server_pids().size(), 1u);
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
