// The board's modem on a handset with a manual clock: its time follows the
// count, its offset moves it, and it answers the handshake through the
// shared memory that the peer libraries reach.
#include "attach.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/modem_protocol.h"
#include "emu/plumbing/modem_shared.h"
#include "platform/core_loader.h"
#include "platform/modem_link.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

using zel::test::eventually;

zel::board_options with_delay(uint32_t ms) {
    zel::board_options o = zel::test::handset::manual();
    o.modem.sync_delay_ms = ms;
    return o;
}

// "modem show" as name -> first word of its value.
std::map<std::string, std::string> show(const std::string& dir) {
    std::string answer, error;
    EXPECT_TRUE(zel::board_request(dir, "modem show", answer, error)) << error;
    std::map<std::string, std::string> fields;
    std::istringstream in(answer);
    for (std::string name, v; in >> name >> v; in.ignore(1 << 10, '\n'))
        fields[name] = v;
    return fields;
}

uint64_t boot_stamp() {
    return zel::stamp_from_fine(zel::fine_from_unix_ns(zel::segment()->header.boot_utc_ns));
}

uint64_t number(const std::string& text) {
    return std::stoull(text, nullptr, 0);
}

TEST(Modem, ItsTimeIsBootUtcAdvancedByTheClockPlusItsOffset) {
    zel::test::handset board;
    board.set_count(123); // a set is not time passing
    EXPECT_EQ(number(show(board.dir())["stamp"]), boot_stamp());
    board.advance(32768);
    EXPECT_EQ(number(show(board.dir())["stamp"]), boot_stamp() + 0x3200000) << "one second on";
    EXPECT_EQ(show(board.dir())["count"], std::to_string(123 + 32768));
    board.request("modem offset -5000");
    auto s = show(board.dir());
    EXPECT_EQ(number(s["stamp"]), boot_stamp() + 0x3200000 - 5 * 0x3200000);
    EXPECT_EQ(s["offset_ms"], "-5000");
    EXPECT_EQ(s["state0"], "0x00000100") << "up";
}

TEST(Modem, AStateBootOptionKeepsItsUpBitClear) {
    zel::board_options o = zel::test::handset::manual();
    o.modem.state_clear = true;
    zel::test::handset board(o);
    EXPECT_EQ(show(board.dir())["state0"], "0x00000000");
}

// The handshake's part the modem plays, driven through the driver library
// as the start-up drives it: loaded, resolved, used and freed.
TEST(Modem, ItWritesTheSyncWordItsDelayAfterTheHandshakeStarts) {
    zel::test::handset board(with_delay(1000));
    zel::modem_shared& m = zel::modem_of(*zel::segment());
    const core_module smem = core_load_library(u"smem.dll");
    const core_module driver = core_load_library(u"smd_driver.dll");
    ASSERT_NE(smem, 0u);
    ASSERT_NE(driver, 0u);
    auto alloc = reinterpret_cast<smem_alloc_fn>(core_get_proc_address(smem, u"smem_alloc"));
    auto get = reinterpret_cast<smsm_get_state_fn>(core_get_proc_address(smem, u"smsm_get_state"));
    auto set =
        reinterpret_cast<smsm_set_state_fn>(core_get_proc_address(driver, u"smsm_set_state"));
    auto clr =
        reinterpret_cast<smsm_clr_state_fn>(core_get_proc_address(driver, u"smsm_clr_state"));
    auto log =
        reinterpret_cast<smem_log_event_fn>(core_get_proc_address(driver, u"smem_log_event"));
    ASSERT_TRUE(alloc && get && set && clr && log);
    auto* sync = static_cast<volatile uint32_t*>(alloc(83, 4));
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(alloc(83, 8), nullptr) << "item 83 is 4 bytes";
    EXPECT_EQ(alloc(256, 4), nullptr) << "no such item";

    log(0x40001, 0, 0, 0);
    set(0, 0x400);
    EXPECT_EQ(get(0), 0x500u);
    ASSERT_TRUE(eventually([&] { return m.sync_seen_at.load() != 0; }));
    board.advance(32768);
    ASSERT_TRUE(eventually([&] { return *sync != 0; }));
    const uint64_t written = m.sync_written_at.load();
    ASSERT_NE(written, 0u);
    EXPECT_GE(written - m.sync_seen_at.load(), 32768u) << "not before its delay";
    log(0x40002, 0, 0, 0);
    clr(1, 0x400);
    set(0, 0x800);
    EXPECT_EQ(get(0), 0xD00u);
    EXPECT_EQ(get(8), 0u) << "no such entry";
    EXPECT_EQ(core_free_library(driver), 1u);

    std::string answer, error;
    ASSERT_TRUE(zel::board_request(board.dir(), "modem show", answer, error));
    EXPECT_NE(answer.find("sync 0x00000001"), std::string::npos) << answer;
    EXPECT_NE(answer.find("event 0 count 0 id 0x40001"), std::string::npos) << answer;
    EXPECT_NE(answer.find("event 1 count 32768 id 0x40002"), std::string::npos) << answer;
    core_free_library(smem);
}

TEST(Modem, BadRequestsAreRefused) {
    zel::test::handset board;
    const char* bad[] = {"modem offset 5s",     "modem offset 10000000000001",
                         "modem state set 8 1", "modem state flip 0 1",
                         "modem state set 0",   "modem reboot"};
    for (const char* request : bad) {
        std::string answer, error;
        EXPECT_FALSE(zel::board_request(board.dir(), request, answer, error)) << request;
    }
    EXPECT_EQ(show(board.dir())["offset_ms"], "0");
    EXPECT_EQ(show(board.dir())["state0"], "0x00000100");
}

// What the extension sends, sent by any process of the user straight to
// the modem's socket: a user time beyond the service's calendar set an
// offset of 2*10^13 ms and pushed a pair of year 2676 into the service.
TEST(Modem, AUserTimeOnItsSocketIsHeldToTheCalendar) {
    zel::test::handset board;
    for (const char* bad : {"user-time 0xffffffffffffffff", "user-time 0x0fa0000000000000"}) {
        std::string answer, error;
        ASSERT_TRUE(zel::channel_request(board.dir(), zel::kModemSocket, bad, answer, error))
            << error;
        EXPECT_EQ(answer.rfind("error: a user time of ", 0), 0u) << answer;
        EXPECT_EQ(show(board.dir())["offset_ms"], "0") << bad;
    }
    // One second after the boot's own time moves the offset by a second.
    const std::string good = zel::user_time_message(boot_stamp() + 0x3200000);
    std::string answer, error;
    ASSERT_TRUE(zel::channel_request(board.dir(), zel::kModemSocket, good, answer, error));
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(show(board.dir())["offset_ms"], "1000");
}

} // namespace
