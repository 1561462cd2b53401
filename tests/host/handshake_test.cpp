// The start-up handshake against the board's modem, with a manual clock:
// the driver library named by the registry sets and clears the state bits,
// the modem answers through the sync word, or the wait ends on its time-out.
#include "attach.h"
#include "host/host.h"
#include "host/modem_link_bind.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"
#include "tick/tick.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr const char* kSmemKey = "HKEY_LOCAL_MACHINE\\Drivers\\BuiltIn\\Smem";

zel::board_options manual(bool silent, bool disabled = false) {
    zel::board_options o = zel::test::handset::manual();
    o.modem.silent = silent;
    o.clock_enabled = !disabled;
    return o;
}

uint32_t control_register() {
    return *reinterpret_cast<volatile uint32_t*>(tick_page + TICK_CONTROL_REG);
}

// Runs the handshake on a thread of its own, as TMS_Init would, and
// returns once it polls: it holds the interrupt lock from just before it
// reads the counter it measures the time-out from.
struct handshake_run {
    std::atomic<bool> done{false};
    std::thread thread{[this] {
        modem_sync_item_alloc();
        modem_sync_handshake();
        done = true;
    }};
    handshake_run() {
        while (!done.load() && zel::segment()->lock.word.load() == 0)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~handshake_run() { thread.join(); }
};

TEST(Handshake, AModemThatAnswersAtOnceEndsThePollAndTheBitsMove) {
    zel::test::handset board(manual(false));
    zel::test::handset_hive registry(board.dir());
    { handshake_run run; }
    EXPECT_EQ(modem_link_smsm_get_state(0) & (SMSM_APPS_SYNC_START | SMSM_APPS_SYNC_DONE),
              SMSM_APPS_SYNC_DONE | SMSM_APPS_SYNC_START)
        << "0x400 set in entry 0, then 0x800";
    EXPECT_EQ(modem_link_smsm_get_state(1) & SMSM_APPS_SYNC_START, 0u) << "cleared in entry 1";
    EXPECT_EQ(timetick_get(), 0u) << "no time had to pass";
}

TEST(Handshake, ASilentModemIsWaitedOutOnTheTimeOut) {
    zel::test::handset board(manual(true));
    zel::test::handset_hive registry(board.dir());
    handshake_run run;
    board.advance(MODEM_SYNC_TIMEOUT - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(run.done.load()) << "ended a tick before the time-out";
    board.advance(1);
    while (!run.done.load())
        std::this_thread::yield();
    EXPECT_TRUE(modem_link_smsm_get_state(0) & SMSM_APPS_SYNC_DONE);
}

TEST(Handshake, TheWaitSurvivesACounterWrap) {
    zel::board_options o = manual(true);
    o.initial_count = 0xFFFFFF00u;
    zel::test::handset board(o);
    zel::test::handset_hive registry(board.dir());
    handshake_run run;
    board.advance(0x1000); // past the wrap, far short of the time-out
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(run.done.load());
    board.advance(MODEM_SYNC_TIMEOUT);
}

TEST(Handshake, ADisabledCounterIsEnabled) {
    zel::test::handset board(manual(false, true));
    zel::test::handset_hive registry(board.dir());
    EXPECT_EQ(control_register() & TICK_ENABLE, 0u);
    { handshake_run run; }
    EXPECT_EQ(control_register() & TICK_ENABLE, TICK_ENABLE);
}

TEST(Handshake, WithoutTheDriverLibraryNoBitMovesAndThePollStillRuns) {
    zel::test::handset board(manual(false));
    zel::test::handset_hive registry(board.dir());
    registry.remove_value(kSmemKey, "Dll");
    handshake_run run;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(run.done.load()) << "the modem never saw 0x400, so it never answers";
    board.advance(MODEM_SYNC_TIMEOUT);
    run.thread.join();
    run.thread = std::thread([] {});
    EXPECT_EQ(modem_link_smsm_get_state(0) & (SMSM_APPS_SYNC_START | SMSM_APPS_SYNC_DONE), 0u);
}

TEST(Handshake, ADllValueOfExactly520BytesLosesItsLastCharacter) {
    zel::test::handset board(manual(true));
    zel::test::handset_hive registry(board.dir());
    std::vector<uint8_t> name;
    for (int i = 0; i < 259; ++i)
        name.insert(name.end(), {'a', 0});
    name.insert(name.end(), {'Z', 0}); // 520 bytes, no terminator
    registry.set_bytes(kSmemKey, "Dll", REG_SZ, name);
    handshake_run run;
    board.advance(MODEM_SYNC_TIMEOUT);
    run.thread.join();
    run.thread = std::thread([] {});
    // The name read is terminated within the buffer (an overread here is
    // what the address-sanitizer build catches); no library of 259
    // characters loads, so no bit moves.
    EXPECT_EQ(modem_link_smsm_get_state(0) & SMSM_APPS_SYNC_START, 0u);
}

TEST(Handshake, ADriverLibraryWithoutTheEntryPointsIsSkipped) {
    zel::test::handset board(manual(false));
    zel::test::handset_hive registry(board.dir());
    const std::u16string smem = u"smem.dll"; // loads, but has none of the three
    std::vector<uint8_t> bytes;
    for (char16_t c : smem)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
    bytes.insert(bytes.end(), {0, 0});
    registry.set_bytes(kSmemKey, "Dll", REG_SZ, bytes);
    handshake_run run;
    board.advance(MODEM_SYNC_TIMEOUT);
    run.thread.join();
    run.thread = std::thread([] {});
    EXPECT_EQ(modem_link_smsm_get_state(0) & SMSM_APPS_SYNC_DONE, 0u);
}

} // namespace
