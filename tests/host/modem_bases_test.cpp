// Base pairs from the modem, the whole way: the modem sends a pair to the
// extension that a process registered, the extension's thread installs it
// there with time_tod_set_apps_bases, and every process's queries see it.
// The registering process is a child of the test (the extension's thread
// lives on in it); the queries are the test's own and a zeltime's.
#include "attach.h"
#include "emu/kernel/notice_journal.h"
#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/modem_shared.h"
#include "emu/view/notice_journal_view.h"
#include "host/modem_link_bind.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"
#include "tod/tod.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zel::test::child_process;
using zel::test::eventually;

uint64_t value(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

uint64_t ms_now() {
    u64 v;
    time_get_ms(&v);
    return value(v);
}

uint64_t uptime_now() {
    u64 v;
    time_get_uptime_ms(&v);
    return value(v);
}

uint64_t stamp_now() {
    time_stamp s;
    time_get(&s);
    return value(s);
}

class ModemBases : public ::testing::Test {
  protected:
    void SetUp() override {
        board.set_count(5 * 32768);
        uptime_base_init();
        extension = std::make_unique<child_process>([] { modem_link_reg_event(); });
    }

    // Waits until the kernel has had `n` bases notices.
    bool notices(uint64_t n) {
        const auto& j = *reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal);
        return eventually([&] { return j.next.load() >= n; }) && j.next.load() == n;
    }

    std::string other_process(const char* what) {
        auto r = zel::test::run_zeltime(board.dir(), {"get", what});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    zel::test::handset board;
    std::unique_ptr<child_process> extension;
};

TEST_F(ModemBases, APushedPairReachesEveryProcessAndUptimeRunsOn) {
    board.request("modem push");
    ASSERT_TRUE(notices(1));
    const uint64_t boot =
        zel::stamp_from_fine(zel::fine_from_unix_ns(zel::segment()->header.boot_utc_ns));
    EXPECT_EQ(stamp_now(), boot) << "the modem's time: boot UTC, no tick run since";
    // The uptime base moves just after the notice is sent.
    EXPECT_TRUE(eventually([] { return uptime_now() == 0; })) << "from 1980 to now without a jump";

    const uint64_t before = ms_now();
    board.request("modem offset 5000");
    ASSERT_TRUE(notices(2));
    EXPECT_EQ(ms_now(), before + 5000);
    EXPECT_TRUE(eventually([] { return uptime_now() == 0; }));
    EXPECT_EQ(other_process("--ms"), std::to_string(before + 5000) + "\n");
    EXPECT_EQ(other_process("--uptime-ms"), "0\n");

    board.advance(32768);
    EXPECT_EQ(ms_now(), before + 6000);
    EXPECT_EQ(other_process("--ms"), std::to_string(before + 6000) + "\n");
    EXPECT_EQ(other_process("--uptime-ms"), "1000\n");
}

TEST_F(ModemBases, AUserTimeHandedToTheModemComesBackAsItsPair) {
    const uint64_t secs = 1481983773; // 2026-12-22 14:09:33
    const time_stamp user{static_cast<uint32_t>(secs * 800 << 16),
                          static_cast<uint32_t>(secs * 800 << 16 >> 32)};
    child_process time_event([&] { modem_link_set_user_time(&user); });
    ASSERT_TRUE(notices(1));
    EXPECT_EQ(stamp_now(), value(user));
    EXPECT_TRUE(eventually([] { return uptime_now() == 0; }));
    std::string answer, error;
    ASSERT_TRUE(zel::board_request(board.dir(), "modem show", answer, error));
    EXPECT_NE(answer.find("time 2026-12-22T14:09:33.000Z"), std::string::npos) << answer;
}

TEST_F(ModemBases, TheStartUpsRequestIsAnsweredThroughTheExtensionsThread) {
    child_process start_up([] {
        modem_link_reg_event();
        modem_link_request_bases();
    });
    ASSERT_TRUE(notices(1)) << "one pair, to the process that asked";
    EXPECT_EQ(zel::modem_of(*zel::segment()).requests.load(), 1u);
}

} // namespace
