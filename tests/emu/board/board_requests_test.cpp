// The board channel as any process of its user may use it: what a
// request can make the board write to the handset's log.
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/local_channel.h"
#include "support/handset_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(BoardRequests, ARequestCannotForgeALogLine) {
    zel::test::handset board;
    const std::string forged = "x\n2026-12-23T12:00:00.000Z modem: FORGED line";
    for (const std::string& request : {forged, std::string("\x1b[2J\x1b]0;title\x07")}) {
        std::string answer, error;
        ASSERT_TRUE(zel::channel_request(board.dir(), zel::kBoardSocket, request, answer, error))
            << error;
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
    }
    const std::string log = zel::test::log_text(board.dir());
    EXPECT_EQ(log.find("\n2026-12-23T12:00:00.000Z modem: FORGED"), std::string::npos) << log;
    EXPECT_NE(log.find("refused \"x\\n2026-12-23T12:00:00.000Z modem: FORGED line\""),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "an escape byte reached the log";
    EXPECT_NE(log.find("refused \"\\x1b[2J"), std::string::npos) << log;
}

} // namespace
