// Every channel of a handset flooded by a process of its own user (who may
// use them all): garbage, frames cut short and frames longer than a
// channel takes, with real requests in between. The handset must answer
// each real request rightly, keep its registrations and lose nothing.
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_protocol.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/radio_protocol.h"
#include "emu/view/handset_status.h"
#include "support/handset_fixture.h"
#include "support/raw_connection.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {
namespace {

// A raw connection to DIR/NAME (support/raw_connection.h) that asks one
// frame at a time, with a bounded wait for each answer.
class raw_connection {
  public:
    raw_connection(const std::string& dir, const char* name) : fd_(test::connect_raw(dir, name)) {
        const timeval wait{2, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (fd_ < 0)
            ADD_FAILURE() << "cannot connect to " << name;
    }
    ~raw_connection() { close(fd_); }
    raw_connection(const raw_connection&) = delete;
    raw_connection& operator=(const raw_connection&) = delete;

    // Sends one frame and returns the answer ("" when none came, or the
    // connection was dropped).
    std::string ask(const std::string& frame) {
        if (send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) < 0)
            return {};
        char buf[4096];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }

  private:
    int fd_ = -1;
};

// Frames no channel should take: random bytes of any length up to 300,
// prefixes of real requests, and a real request stretched past the
// channel's packet size (which a channel that reads only its buffer's
// worth would take for the request).
std::vector<std::string> bad_frames(const std::vector<std::string>& real, size_t packet_size,
                                    std::mt19937& random) {
    std::vector<std::string> frames;
    for (int i = 0; i < 40; ++i) {
        std::string f(1 + random() % 300, '\0');
        for (char& c : f)
            c = static_cast<char>(random());
        frames.push_back(f);
    }
    for (const std::string& r : real)
        for (size_t cut = 1; cut < r.size(); cut += 3)
            frames.push_back(r.substr(0, cut) + (cut % 2 ? "" : "\x01"));
    for (const std::string& r : real)
        frames.push_back(r + std::string(packet_size + 100 - r.size(), ' '));
    return frames;
}

std::map<std::string, std::string> modem_fields(const std::string& dir) {
    std::string answer, error;
    EXPECT_TRUE(board_request(dir, "modem show", answer, error)) << error;
    std::map<std::string, std::string> fields;
    std::istringstream in(answer);
    for (std::string name, v; in >> name >> v; in.ignore(1 << 10, '\n'))
        fields[name] = v;
    return fields;
}

std::string zone_record(int32_t minutes) {
    ril_nitz_record r{};
    r.size = sizeof r;
    r.valid = RIL_NITZ_TIME_ZONE;
    r.time_zone_offset = minutes;
    return nitz_hex(r);
}

TEST(ChannelFlood, EveryChannelAnswersAndLosesNothing) {
    test::handset board;
    std::mt19937 random(14);
    // The registrations a flood must not cost: an extension's and a radio
    // interface layer's.
    const int extension = channel_subscribe(board.dir(), kModemSocket, 2000);
    const int ril = channel_subscribe(board.dir(), kRadioSocket, 2000);
    ASSERT_GE(extension, 0);
    ASSERT_GE(ril, 0);
    board.request("clock set 1000");
    board.request("modem offset 5000");
    char buf[512];
    ASSERT_GT(recv(extension, buf, sizeof buf, 0), 0) << "the new offset's pair";

    // The board: each bad frame refused, each real request between them
    // done once.
    raw_connection to_board(board.dir(), kBoardSocket);
    const std::vector<std::string> board_frames = bad_frames(
        {"clock advance 1", "modem offset 7", "nitz " + zone_record(60)}, 64 * 1024, random);
    for (const std::string& f : board_frames) {
        EXPECT_EQ(to_board.ask(f).rfind("error: ", 0), 0u) << printable_text(f, 40);
        EXPECT_EQ(to_board.ask("clock advance 1"), "ok");
    }
    EXPECT_EQ(handset_status_read(board.dir()).count, 1000 + board_frames.size());

    // The modem: each bad frame refused, each request between them served.
    raw_connection to_modem(board.dir(), kModemSocket);
    const uint32_t requests_before = std::stoul(modem_fields(board.dir())["requests"]);
    const std::vector<std::string> modem_frames =
        bad_frames({"user-time 0x0", "request", "register"}, 512, random);
    for (const std::string& f : modem_frames) {
        EXPECT_EQ(to_modem.ask(f).rfind("error: ", 0), 0u) << printable_text(f, 40);
        EXPECT_EQ(to_modem.ask("request"), "ok");
    }
    auto fields = modem_fields(board.dir());
    EXPECT_EQ(std::stoul(fields["requests"]), requests_before + modem_frames.size());
    EXPECT_EQ(fields["offset_ms"], "5000") << "no user time got through";
    EXPECT_EQ(fields["registered"], "1") << "the extension's registration was kept";

    // The radio layer source: a bad frame is refused and ends its
    // connection, and nothing else.
    for (const std::string& f : bad_frames({kRadioRegister}, 32, random)) {
        raw_connection to_radio(board.dir(), kRadioSocket);
        EXPECT_EQ(to_radio.ask(f).rfind("error: ", 0), 0u) << printable_text(f, 40);
    }

    // Every pair the modem sent the extension came, and the registrations
    // still get what is sent.
    size_t pairs = 0;
    while (recv(extension, buf, sizeof buf, MSG_DONTWAIT) > 0)
        ++pairs;
    EXPECT_EQ(pairs, modem_frames.size()) << "one pair a request";
    std::string answer, error;
    ASSERT_TRUE(board_request(board.dir(), "modem push", answer, error)) << error;
    ASSERT_GT(recv(extension, buf, sizeof buf, 0), 0) << "the push reached the extension";
    ASSERT_TRUE(board_request(board.dir(), "nitz " + zone_record(-120), answer, error)) << error;
    EXPECT_EQ(answer, "1") << "one radio interface layer took it";
    const ssize_t n = recv(ril, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "nitz " + zone_record(-120));
    close(extension);
    close(ril);
}

} // namespace
} // namespace zel
