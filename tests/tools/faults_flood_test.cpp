// A handset under a flood of connections that ask nothing: more than each
// channel serves at once, held open, with the board's address space bounded
// as a user's limits would (a thread per connection would exhaust it). The
// board neither dies nor stops answering: the flood's connections make room
// for real requests.
#include "emu/boot/handset_boot.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_protocol.h"
#include "support/cli_handset.h"
#include "support/raw_connection.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using zel::test::run_zeltime;

class ConnectionFlood : public zel::test::cli_handset {};

// Leaves the board `room` bytes of address space beyond what it uses now:
// room for a few dozen threads (a stack of 8 MB and a malloc arena of 64 MB
// each, at most), not for hundreds.
void bound_address_space(pid_t pid, uint64_t room) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    uint64_t used_kb = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            used_kb = std::stoull(line.substr(7));
    ASSERT_GT(used_kb, 0u);
    const rlimit limit{used_kb * 1024 + room, used_kb * 1024 + room};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);
}

TEST_F(ConnectionFlood, LeavesTheHandsetAnswering) {
    boot({}, false);
    pid_t board = 0;
    ASSERT_TRUE(zel::handset_running(dir, &board));
    bound_address_space(board, uint64_t{3} << 30);
    std::vector<int> flood;
    for (const auto& [channel, count] :
         {std::pair{zel::kBoardSocket, 500}, {zel::kModemSocket, 100}})
        for (int i = 0; i < count; ++i) {
            const int fd = zel::test::connect_raw(dir, channel);
            ASSERT_GE(fd, 0) << channel << ": connection " << i;
            flood.push_back(fd);
        }
    auto advanced = run_zeltime(dir, {"clock", "advance", "32768"});
    EXPECT_EQ(advanced.status, 0) << advanced.err;
    EXPECT_EQ(ok({"ticks"}), "32768\n");
    std::string answer, error;
    EXPECT_TRUE(zel::channel_request(dir, zel::kModemSocket, "request", answer, error)) << error;
    EXPECT_EQ(answer, "ok");
    int cut_off = 0;
    for (int fd : flood) {
        cut_off += zel::test::closed_by_server(fd);
        close(fd);
    }
    EXPECT_GT(cut_off, 0) << "the flood was not all kept";
    EXPECT_EQ(run_zeltime(dir, {"status"}).status, 0) << "the handset still runs";
}

} // namespace
