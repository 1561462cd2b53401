// The board's command line: what the boot writes is what zel-board reads,
// and what it cannot read it refuses with the argument named.
#include "emu/board/board_args.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// Takes a plain function pointer, which a lambda without captures converts to. Each case therefore
// states just what differs from the defaults, with the directory already set.
board_start start_of(void (*change)(board_start&)) {
    board_start s;
    s.options.dir = "/tmp/handset";
    change(s);
    return s;
}

TEST(BoardArgs, ReadsBackWhatItWrites) {
    const struct {
        const char* reading;
        board_start start;
    } cases[] = {
        {"the defaults: the directory alone", start_of([](board_start&) {})},
        {"a manual clock held at the largest count, disabled", start_of([](board_start& s) {
             // 4294967295 is the largest count that fits 32 bits. The refusal test below uses the
             // next number up, so the two together pin the limit.
             s.options.mode = clock_mode::manual;
             s.options.initial_count = UINT32_MAX;
             s.options.clock_enabled = false;
         })},
        {"a live clock of its own period on no clock server, reporting on a pipe",
         start_of([](board_start& s) {
             s.options.update_period_us = 250;
             s.options.clock_server = "off";
             // Descriptor 0 is a valid one. It must survive the round trip and not be taken for
             // "none given".
             s.ready_fd = 0;
         })},
        {"a slow, silent modem with its entry cleared", start_of([](board_start& s) {
             s.options.modem.sync_delay_ms = 1500;
             s.options.modem.silent = true;
             s.options.modem.state_clear = true;
         })},
        {"modules from a directory of its own, a directory with spaces",
         start_of([](board_start& s) {
             // The arguments travel as a vector and not as a shell line, so a space must stay
             // inside its argument without quoting.
             s.options.dir = "/tmp/a handset";
             s.options.library_source = "/opt/zel lib";
         })},
        {"the modules installed by whoever started it", start_of([](board_start& s) {
             s.options.install_modules = false;
             s.options.clock_server = "/run/clock servers";
         })},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so that an option the reader misses cannot be hidden by a
        // value left from the case before.
        board_start read;
        std::string why;
        ASSERT_TRUE(board_args_read(board_args_write(c.start), read, why))
            << c.reading << ": " << why;
        EXPECT_TRUE(read == c.start) << c.reading;
    }
    // The round trip would also succeed if defaults were written out, so the exact arguments are
    // compared here.
    EXPECT_EQ(board_args_write(start_of([](board_start&) {})),
              (std::vector<std::string>{"--handset", "/tmp/handset"}))
        << "a default is not written";
}

// The cases cover an unknown option, an option whose value is missing, a number one past the
// 32-bit limit, a negative descriptor, and a directory that is absent or empty; the last two get
// the same message.
TEST(BoardArgs, RefusesWhatItCannotRead) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--handset", "/tmp/h", "--fast"}, "bad argument \"--fast\" "},
        {{"--handset", "/tmp/h", "--count"}, "bad argument \"--count\" "},
        {{"--handset", "/tmp/h", "--count", "4294967296"},
         "bad argument \"--count\" \"4294967296\" does not fit 32 bits"},
        {{"--handset", "/tmp/h", "--ready-fd", "-1"}, "bad argument \"--ready-fd\""},
        {{"--manual-clock"}, "--handset DIR is required"},
        {{"--handset", ""}, "--handset DIR is required"},
    };
    for (const auto& c : cases) {
        board_start read;
        std::string why;
        EXPECT_FALSE(board_args_read(c.args, read, why)) << c.says;
        // rfind from position 0 matches at the very start or not at all, so the message must begin
        // with this text and may go on after it.
        EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
    }
}

} // namespace
} // namespace zel
