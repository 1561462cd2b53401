// A process that exits while its threads still call the library: its
// process detach runs with those threads inside the library. Nothing it
// does then may change the handset's shared time state.
#include "support/handset_fixture.h"
#include "zel_time.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

namespace {

// What timetick_get_ms gives at `count` when the count has moved only
// forwards from 0, without a wrap: whole seconds, then the truncated rest.
uint32_t ms_at(uint32_t count) {
    return count / 32768 * 1000 + ((count % 32768) * 1000 >> 15);
}

// The stamp of a record still zero (base 0 at count 0): 1,200 fine units a
// tick, 49,152 to a 1.25 ms period.
uint64_t stamp_at(uint32_t count) {
    const uint64_t fine = uint64_t{count} * 1200;
    return fine / 49152 << 16 | fine % 49152;
}

int run_client(const std::string& dir) {
    std::string program = ZEL_BIN_DIR "/zel-exit-race-client";
    std::string handset = "ZEL_HANDSET=" + dir;
    char* argv[] = {program.data(), nullptr};
    char* envp[] = {handset.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Twenty exits of a 4-thread client move the millisecond count only with
// the counter. (Before the mend, a call racing the exit read counter 0
// against the shared record and moved the count by about 36 hours.)
TEST(ExitRace, TwentyExitsOfABusyClientMoveTheMillisecondCountOnlyWithTheCounter) {
    zel::test::handset board;
    uint32_t count = 32768 * 5 + 1234; // a handset that has run for more than a second
    board.set_count(count);
    ASSERT_EQ(timetick_get_ms(), ms_at(count));
    for (int run = 0; run < 20; ++run) {
        ASSERT_EQ(run_client(board.dir()), 0) << "run " << run;
        ASSERT_EQ(timetick_get_ms(), ms_at(count)) << "after run " << run;
        board.advance(777);
        count += 777;
    }
    time_stamp now;
    time_get(&now);
    EXPECT_EQ(uint64_t{now.high} << 32 | now.low, stamp_at(count))
        << "the time of day moved only with the counter, too";
}

} // namespace
