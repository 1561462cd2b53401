// The radio layer source's socket under peers that do not register: a bad
// packet is answered with its reason and logged, a flood of them fills no
// log, and idle connections are dropped in bounded time without keeping a
// registration waiting.
#include "emu/board/radio_source.h"
#include "emu/plumbing/local_channel.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/raw_connection.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zel {
namespace {

using steady = std::chrono::steady_clock;

// A connection to the radio socket whose connect waits at most until
// `deadline` (a source that takes one connection at a time keeps the
// others in its backlog).
int connect_by(const std::string& dir, steady::time_point deadline) {
    channel_path path(dir, kRadioSocket);
    sockaddr_un sun{};
    sun.sun_family = AF_UNIX;
    std::strncpy(sun.sun_path, path.address.c_str(), sizeof sun.sun_path - 1);
    // A sequenced-packet socket keeps packet boundaries: one send arrives as one packet, which is
    // what lets the tests below send a packet that is too short or too long.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady::now());
    // A timeout of zero means "wait forever" to setsockopt, so a deadline already reached has to
    // return here and not go on with nothing left.
    if (left.count() <= 0) {
        close(fd);
        return -1;
    }
    // Whole seconds and the remaining microseconds go in separate fields: 2,500,000 left becomes 2
    // s and 500,000 us.
    const timeval wait{static_cast<time_t>(left.count() / 1'000'000),
                       static_cast<suseconds_t>(left.count() % 1'000'000)};
    // On Linux the send timeout also bounds a blocking connect, which is where a full backlog
    // would hold the caller. The receive timeout stays on the socket and bounds the later wait for
    // an answer in ask().
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// An empty result stands for any failure: a send that failed (also on descriptor -1), a timeout,
// or a peer that closed without answering.
std::string ask(int fd, const std::string& packet) {
    if (send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) < 0)
        return {};
    char buf[256];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The directory is declared before the source because the source is constructed from it, and
// members are built in order of declaration. TearDown runs before the destructors, so the
// directory is removed while the source object still exists.
class RadioSource : public ::testing::Test {
  protected:
    const std::string dir = test::temp_dir("zel-radio");
    radio_source source{dir};

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(source.start(error)) << error;
    }
    void TearDown() override { test::remove_tree(dir); }

    // A connection that registered is kept open until the fixture is destroyed, so that it still
    // counts as a subscriber when the test asks. A failed connect yields -1, which ask() turns
    // into an empty answer.
    std::string registers() {
        const int fd = connect_by(dir, steady::now() + std::chrono::seconds(5));
        const std::string answer = ask(fd, kRadioRegister);
        if (answer != "ok registered")
            close(fd);
        else
            held_.push_back(fd);
        return answer;
    }

    ~RadioSource() override {
        for (int fd : held_)
            close(fd);
    }

  private:
    std::vector<int> held_;
};

TEST_F(RadioSource, ABadPacketIsAnsweredWithItsReasonAndLogged) {
    struct bad {
        std::string packet;
        const char* reading;
    };
    // The length of 9 is needed in the entry with the stray byte: built from the literal alone,
    // the string would stop at the zero and be the plain 8-letter word.
    const bad table[] = {
        {"regist", "a registration cut short"},
        {"register now", "more than the word"},
        {std::string(100, 'r'), "longer than a registration may be"},
        {std::string("register\0", 9), "the word and a stray byte"},
        {"nitz 00", "what the source sends, not what it takes"},
    };
    for (const bad& b : table) {
        const int fd = connect_by(dir, steady::now() + std::chrono::seconds(5));
        ASSERT_GE(fd, 0);
        EXPECT_EQ(ask(fd, b.packet).rfind("error: ", 0), 0u) << b.reading;
        close(fd);
    }
    // Logged once answered.
    EXPECT_TRUE(test::eventually([&] {
        return count_of(test::log_text(dir), "radio: refused") == std::size(table);
    })) << test::log_text(dir);
    EXPECT_EQ(registers(), "ok registered");
    // One subscriber after five refusals and one registration: a refused connection is not
    // counted.
    EXPECT_EQ(source.subscriber_count(), 1u);
}

// The registration after the loop shows that the source still serves. The bounds ask for at least
// one logged refusal but at most 20 lines of any kind, so refusals have to be limited or gathered,
// not written one by one.
TEST_F(RadioSource, AFloodOfBadPacketsFillsNoLog) {
    for (int i = 0; i < 500; ++i) {
        const int fd = connect_by(dir, steady::now() + std::chrono::seconds(5));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ask(fd, "garbage " + std::to_string(i)).rfind("error: ", 0), 0u) << i;
        close(fd);
    }
    EXPECT_EQ(registers(), "ok registered");
    const std::string log = test::log_text(dir);
    EXPECT_GE(count_of(log, "radio: refused"), 1u) << log;
    EXPECT_LE(count_of(log, "\n"), 20u) << "lines for 500 bad packets";
}

TEST_F(RadioSource, IdleConnectionsAreDroppedInBoundedTimeAndKeepNoRegistrationWaiting) {
    // One deadline is shared by the 300 connects, so the time allowed does not grow with their
    // number. A source that let each idle peer hold it up for even 100 ms would need 30 s and
    // fail.
    const auto deadline = steady::now() + std::chrono::seconds(20);
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        const int fd = connect_by(dir, deadline);
        ASSERT_GE(fd, 0) << "connection " << i << " not taken within 20 s";
        idle.push_back(fd);
    }
    EXPECT_EQ(registers(), "ok registered") << "behind 300 idle connections";
    size_t dropped = 0;
    for (int fd : idle) {
        // Adds 1 for each connection seen closed from the other side. The test closes its own end
        // just afterwards, so that close cannot be mistaken for the server's.
        dropped += test::eventually([&] { return test::closed_by_server(fd); });
        close(fd);
    }
    EXPECT_EQ(dropped, idle.size());
    // The registered connection must outlive the dropping of the idle ones.
    EXPECT_EQ(source.subscriber_count(), 1u);
}

} // namespace
} // namespace zel
