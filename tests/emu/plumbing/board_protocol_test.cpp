// The board's requests as its channel receives them: every field parsed
// and held to the bounds the command line holds its arguments to.
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/radio_protocol.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace zel {
namespace {

using kind = board_command::kind;

// Starts from a record the parser accepts and lets the caller alter it just before it is encoded,
// so a refusal row can break one rule at a time. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture anything.
std::string nitz_line(void (*change)(ril_nitz_record&)) {
    ril_nitz_record r{};
    // The record carries its own size, which the parser checks: a row below sets it to 0 and is
    // refused with "is 36 bytes, not 0".
    r.size = sizeof r;
    r.valid = RIL_NITZ_TIME | RIL_NITZ_TIME_ZONE;
    // Year, month, day of the week, day, hour, minute, second, milliseconds: 2 January 2030,
    // 03:04:05. The day of the week and the milliseconds have to stay 0, as the refusal rows for
    // time[2] and time[7] show.
    const uint16_t time[8] = {2030, 1, 0, 2, 3, 4, 5, 0};
    std::copy(std::begin(time), std::end(time), r.time);
    r.time_zone_offset = -60;
    change(r);
    return "nitz " + nitz_hex(r);
}

// The rows sit on the inclusive edges: 4294967295 is the largest 32-bit count, 10^13 ms is
// accepted with either sign, and 7 is the last state entry. Numbers may be decimal or 0x hex. The
// table compares only the kind; a few parsed fields are checked after it.
TEST(BoardProtocol, TakesEachRequestWithinItsBounds) {
    const struct {
        std::string request;
        kind what;
    } cases[] = {
        {"ping", kind::ping},
        {"clock enable", kind::clock_enable},
        {"clock set 4294967295", kind::clock_set},
        {"clock advance 0x10", kind::clock_advance},
        {"modem offset 10000000000000", kind::modem_offset},
        {"modem offset -10000000000000", kind::modem_offset},
        {"modem state clear 7 0xffffffff", kind::modem_state_clear},
        {"modem show", kind::modem_show},
        {"radio registrations", kind::radio_registrations},
        {nitz_line([](ril_nitz_record&) {}), kind::nitz},
        {nitz_line([](ril_nitz_record& r) { r.time_zone_offset = INT32_MIN; }), kind::nitz},
    };
    for (const auto& c : cases) {
        board_command command;
        std::string why;
        EXPECT_TRUE(parse_board_command(c.request, command, why)) << c.request << ": " << why;
        EXPECT_EQ(command.what, c.what) << c.request;
    }
    board_command command;
    std::string why;
    ASSERT_TRUE(parse_board_command("modem state set 3 0x400", command, why));
    EXPECT_EQ(command.entry, 3u);
    EXPECT_EQ(command.bits, 0x400u);
    // Reuses the command that held the state request, so the parser has to fill in the record
    // whatever the object held before.
    ASSERT_TRUE(parse_board_command(nitz_line([](ril_nitz_record&) {}), command, why));
    EXPECT_EQ(command.record.time[0], 2030u);
    EXPECT_EQ(command.record.time_zone_offset, -60);
}

// Many rows are one step past an accepted edge: 4294967296 is 2^32, and 0x9184e72a001 is 10^13 + 1
// in hex. 9223372036854775808 is 2^63, too big for a signed 64-bit number, so it gets the range
// message instead of the 10^13 one. The row of 72 g's has the right length for 36 bytes, which
// leaves only the digits to refuse.
TEST(BoardProtocol, RefusesWhatTheCommandLineWouldRefuseWithTheSameWords) {
    const struct {
        std::string request, says;
    } cases[] = {
        {"", "empty request"},
        {"ping now", "ping takes nothing"},
        {"clock set 4294967296", "\"4294967296\" does not fit 32 bits (at most 4294967295)"},
        {"clock set -1", "is not a number"},
        {"clock advance", "unknown clock request"},
        {"modem offset 10000000000001", "an offset of 10000000000001 ms is beyond 10^13 ms"},
        {"modem offset -0x9184e72a001", "an offset of -0x9184e72a001 ms is beyond 10^13 ms"},
        {"modem offset 9223372036854775808", "is out of range"},
        {"modem state set 8 1", "there are 8 state entries, 0 to 7"},
        {"modem state set 0", "say modem state set|clear ENTRY BITS"},
        {"modem reboot", "unknown modem request"},
        {"nitz", "a network time record is 36 bytes of hex"},
        {"nitz 00", "a network time record is 36 bytes of hex"},
        {"nitz " + std::string(72, 'g'), "a network time record is 36 bytes of hex"},
        {nitz_line([](ril_nitz_record& r) { r.size = 0; }), "is 36 bytes, not 0"},
        {nitz_line([](ril_nitz_record& r) { r.valid |= 8; }), "element bits 0x1, 0x2 and 0x4"},
        {nitz_line([](ril_nitz_record& r) { r.reserved = 1; }), "0 in its reserved word"},
        {nitz_line([](ril_nitz_record& r) { r.valid &= ~RIL_NITZ_TIME; }), "without its bit"},
        {nitz_line([](ril_nitz_record& r) { r.daylight_offset = 60; }), "without its bit"},
        {nitz_line([](ril_nitz_record& r) { r.time[2] = 3; }), "no day of the week"},
        {nitz_line([](ril_nitz_record& r) { r.time[7] = 500; }), "no milliseconds"},
        {"radio", "unknown radio request"},
        {"reboot", "unknown request"},
    };
    for (const auto& c : cases) {
        board_command command;
        std::string why;
        EXPECT_FALSE(parse_board_command(c.request, command, why)) << c.request;
        // Matches a fragment, so the wording around it may change, but the quoted words may not.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.request << ": " << why;
    }
}

// Fields that fill does not touch keep their defaults, and the comparison in same() covers them
// too. That is why the clock_set case for 0 needs no fill.
board_command command_of(
    kind what, void (*fill)(board_command&) = [](board_command&) {}) {
    board_command c;
    c.what = what;
    fill(c);
    return c;
}

// Compares fields the kind does not use as well, so a parser that left a stray value in one of
// them would fail. The record is compared byte by byte, including its reserved word.
bool same(const board_command& a, const board_command& b) {
    return a.what == b.what && a.count == b.count && a.offset_ms == b.offset_ms &&
           a.entry == b.entry && a.bits == b.bits &&
           std::memcmp(&a.record, &b.record, sizeof a.record) == 0;
}

// Sets the three element bits together, since a nonzero daylight offset is refused without its own
// bit. INT32_MIN puts the zone offset at the edge of its type, and the time is the last second of
// 2030.
ril_nitz_record full_record() {
    ril_nitz_record r{};
    r.size = sizeof r;
    r.valid = RIL_NITZ_TIME | RIL_NITZ_TIME_ZONE | RIL_NITZ_DAYLIGHT;
    const uint16_t time[8] = {2030, 12, 0, 31, 23, 59, 59, 0};
    std::copy(std::begin(time), std::end(time), r.time);
    r.time_zone_offset = INT32_MIN;
    r.daylight_offset = 120;
    return r;
}

// What a sender builds is what the board reads: each kind, at the edges of
// its fields, from the builder and from its named helper.
TEST(BoardProtocol, ReadsBackEveryRequestItBuilds) {
    // A row pairs a request's text with the command it should mean. The text comes from a named
    // helper where the kind has fields, and from board_request_text where it has none.
    const struct {
        std::string text; // as a sender builds it
        board_command command;
    } cases[] = {
        {board_request_text(kind::ping), command_of(kind::ping)},
        {board_request_text(kind::clock_enable), command_of(kind::clock_enable)},
        {board_request_text(kind::clock_disable), command_of(kind::clock_disable)},
        {clock_set_request(0), command_of(kind::clock_set)},
        {clock_set_request(UINT32_MAX),
         command_of(kind::clock_set, [](board_command& c) { c.count = UINT32_MAX; })},
        {clock_advance_request(4293918720u),
         command_of(kind::clock_advance, [](board_command& c) { c.count = 4293918720u; })},
        {nitz_request(full_record()),
         command_of(kind::nitz, [](board_command& c) { c.record = full_record(); })},
        {board_request_text(kind::radio_registrations), command_of(kind::radio_registrations)},
        {board_request_text(kind::modem_show), command_of(kind::modem_show)},
        {board_request_text(kind::modem_push), command_of(kind::modem_push)},
        {modem_offset_request(10'000'000'000'000),
         command_of(kind::modem_offset,
                    [](board_command& c) { c.offset_ms = 10'000'000'000'000; })},
        {modem_offset_request(-10'000'000'000'000),
         command_of(kind::modem_offset,
                    [](board_command& c) { c.offset_ms = -10'000'000'000'000; })},
        {modem_state_request(true, 7, UINT32_MAX), command_of(kind::modem_state_set,
                                                              [](board_command& c) {
                                                                  // 7 is the highest entry and UINT32_MAX sets all 32
                                                                  // bits; the clear case below takes the other end,
                                                                  // entry 0.
                                                                  c.entry = 7;
                                                                  c.bits = UINT32_MAX;
                                                              })},
        {modem_state_request(false, 0, 0x100),
         command_of(kind::modem_state_clear, [](board_command& c) { c.bits = 0x100; })},
    };
    std::set<kind> kinds;
    for (const auto& c : cases) {
        // A fresh command for each row, so nothing parsed from the row before can make this one
        // match.
        board_command read;
        std::string why;
        ASSERT_TRUE(parse_board_command(c.text, read, why)) << c.text << ": " << why;
        EXPECT_TRUE(same(read, c.command)) << c.text;
        // The other direction: building from the expected command must give the helper's text
        // exactly, so the helpers and the general builder cannot drift apart in spelling or number
        // format.
        EXPECT_EQ(board_request_text(c.command), c.text);
        kinds.insert(c.command.what);
    }
    // Walks the kinds by value from 0 to modem_state_clear, so a kind added between them without a
    // row above fails here. The bound has to move if a kind is added after modem_state_clear.
    for (int k = 0; k <= static_cast<int>(kind::modem_state_clear); ++k)
        EXPECT_TRUE(kinds.count(static_cast<kind>(k))) << "no case of kind " << k;
}

} // namespace
} // namespace zel
