// The modem's messages as its socket receives them: a user time only
// within the time service's calendar, as a normalised stamp.
#include "emu/plumbing/modem_protocol.h"

#include <cinttypes>
#include <cstdio>
#include <gtest/gtest.h>

namespace zel {
namespace {

// The stamp of the last moment of a 32-bit seconds count: its last period
// and the last fine unit of it.
constexpr uint64_t kLastStamp = (uint64_t{0xFFFFFFFF} * 800 + 799) << 16 | 49151;

std::string user_time(uint64_t stamp) {
    return user_time_message(stamp);
}

TEST(ModemProtocol, TakesRegistrationsRequestsAndUserTimesWithinTheCalendar) {
    const struct {
        std::string text;
        modem_message::kind what;
        uint64_t stamp;
    } cases[] = {
        {"register", modem_message::kind::registration, 0},
        {"request", modem_message::kind::request, 0},
        {user_time(0), modem_message::kind::user_time, 0},
        {user_time(kLastStamp), modem_message::kind::user_time, kLastStamp},
        {"user-time 1234", modem_message::kind::user_time, 1234},
    };
    for (const auto& c : cases) {
        modem_message m;
        std::string why;
        EXPECT_TRUE(parse_modem_message(c.text, m, why)) << c.text << ": " << why;
        EXPECT_EQ(m.what, c.what) << c.text;
        EXPECT_EQ(m.stamp, c.stamp) << c.text;
    }
}

TEST(ModemProtocol, RefusesAUserTimeBeyondTheCalendarOrNotNormalised) {
    const struct {
        std::string text, says;
    } cases[] = {
        {"user-time 0xffffffffffffffff", "is no normalised stamp"},
        {user_time(kLastStamp + 1), "is no normalised stamp"},
        {user_time((kLastStamp | 0xFFFF) + 1), "beyond the time service's calendar, which runs "
                                               "from 1980-01-06 00:00:00 to 2116-02-06 06:28:15"},
        {"user-time 0x10000000000000000", "does not fit 64 bits"},
        {"user-time", "unknown message"},
        {"user-time 1 2", "unknown message"},
        {"register now", "unknown message"},
        {std::string("request\0", 8), "unknown message"},
        {"", "unknown message"},
    };
    for (const auto& c : cases) {
        modem_message m;
        std::string why;
        EXPECT_FALSE(parse_modem_message(c.text, m, why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << ": " << why;
    }
}

} // namespace
} // namespace zel
