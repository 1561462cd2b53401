// The modem and the extension notice each other going away, and neither
// waits for the other: the modem forgets a registration whose process
// died, and the extension's thread outlives a halted board and registers
// again with the next one.
#include "host/modem_link_bind.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace {

using zel::test::child_process;
using zel::test::eventually;

// Reads the log from its start on each call, so a polling caller sees lines added since. A log
// that cannot be opened reads as empty text.
std::string log_of(const std::string& dir) {
    std::ifstream in(dir + "/log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The newline belongs to the match: without it, "registered 1" would also be found in "registered
// 10". A failed request counts as not registered, which lets eventually() keep asking while a
// board is not answering.
bool registered(const std::string& dir, int n) {
    std::string answer, error;
    return zel::board_request(dir, "modem show", answer, error) &&
           answer.find("registered " + std::to_string(n) + "\n") != std::string::npos;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ModemPeers, TheModemForgetsAnExtensionWhoseProcessDied) {
    zel::test::handset board;
    {
        // The inner block ends the extension's lifetime while the board is still up. Waiting for a
        // count of 1 first matters, since a modem that had never seen the extension would pass the
        // later wait for 0 straight away.
        child_process extension([] { modem_link_reg_event(); });
        ASSERT_TRUE(eventually([&] { return registered(board.dir(), 1); }));
    }
    EXPECT_TRUE(eventually([&] { return registered(board.dir(), 0); }));
    // The log is read once, without polling, so the modem has to have written this line by the
    // time it shows 0 registrations.
    EXPECT_NE(log_of(board.dir()).find("went away"), std::string::npos);
}

TEST(ModemPeers, TheExtensionOutlivesAHaltedBoardAndRegistersWithTheNext) {
    zel::test::handset board;
    child_process extension([] { modem_link_reg_event(); });
    ASSERT_TRUE(eventually([&] { return registered(board.dir(), 1); }));
    std::string error;
    ASSERT_TRUE(zel::handset_halt(board.dir(), error)) << error;
    // The next boot waits until the extension has logged the loss, so the registration seen
    // afterwards cannot be mistaken for the one made with the first board.
    ASSERT_TRUE(eventually([&] {
        return log_of(board.dir()).find("extension: lost the modem") != std::string::npos;
    }));
    // The second board uses the same directory, which is where the extension looks for its modem
    // and where the log is read from.
    zel::boot_request again;
    again.board = zel::test::handset::manual();
    again.board.dir = board.dir();
    again.bin_dir = ZEL_BIN_DIR;
    ASSERT_TRUE(zel::handset_boot(again, error)) << error;
    const char* again_line = "extension: registered again with the modem";
    // Polls for at least one line and then, below, demands exactly one, so a thread that
    // registered twice by then would fail the count.
    EXPECT_TRUE(eventually([&] { return count_of(log_of(board.dir()), again_line) > 0; }));
    EXPECT_TRUE(registered(board.dir(), 1));
    EXPECT_EQ(count_of(log_of(board.dir()), again_line), 1u);
    // With WNOHANG, waitpid returns 0 only while the child exists and has not changed state; an
    // exited child would give its pid.
    EXPECT_EQ(waitpid(extension.pid(), nullptr, WNOHANG), 0) << "the extension's process runs on";
}

} // namespace
