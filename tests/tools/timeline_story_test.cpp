// The story `zeltime timeline` draws: each record in its lane at the
// handset's time, wraps found from the count, each base pair's jump, network
// time decoded, the range on the handset's axis, and a page that carries
// outside text only as data.
#include "tools/drive/timeline_page.h"
#include "tools/drive/timeline_story.h"
#include "tools/drive/timeline_table.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

using zel::drive::timeline_mark;

// 2026-12-24T00:00:00Z, ms since 1970.
constexpr int64_t kMidnight = 1798070400000;

// A bases notice of the pair (tick, time) arriving at `count`, `tod_ms`.
zel::notice_entry pair_notice(uint64_t index, int64_t host_ms, uint32_t count, int64_t tod_ms,
                              uint32_t tick, int64_t pair_ms) {
    // The stamp of a time: fine units since 1980-01-06 (39,321.6 a ms).
    const int64_t fine = (pair_ms - 315964800000) * 393216 / 10;
    const uint64_t stamp = static_cast<uint64_t>(fine / 49152) << 16 | fine % 49152;
    zel::notice_entry e{};
    e.index = index;
    e.arrived_utc_ns = host_ms * 1'000'000;
    e.arrived_count = count;
    e.arrived_tod_ms = tod_ms;
    e.size = zel::kNoticeBasesSize;
    e.words[0] = zel::kNoticeBasesKind;
    e.words[1] = tick;
    e.words[2] = static_cast<uint32_t>(stamp);
    e.words[3] = static_cast<uint32_t>(stamp >> 32);
    return e;
}

class TimelineStory : public ::testing::Test {
  protected:
    // The host's stamps are of 2026-12-23, the handset's of the 24th.
    static constexpr const char* kLog =
        "2026-12-23T10:00:00.000Z boot: -- board pid 10 --\n"
        "2026-12-23T10:00:00.100Z board: booted: manual clock\tcount=0xffffff00 "
        "handset=2026-12-24T00:00:00.000Z\n"
        "2026-12-23T10:00:00.300Z board: clock advance 512\tcount=0x00000100 "
        "handset=2026-12-24T00:00:00.015Z\n"
        "2026-12-23T10:00:00.400Z radio: network time "
        "2400000007000000000000003c0000003c000000eb070100000003000c00000000000000 delivered to "
        "1\tcount=0x00000100 handset=2026-12-24T00:00:00.015Z\n"
        "2026-12-23T10:00:00.500Z kernel: platform clock set to 2030-01-01T00:00:00.000Z (it "
        "read x)\tcount=0x00000100 handset=2026-12-24T00:00:00.015Z\n"
        "2026-12-23T10:00:00.700Z board: clock set 5\tcount=0x00000005 "
        "handset=2026-12-24T00:00:00.016Z\n"
        "2026-12-23T10:00:00.800Z modem: bases request from pid 7: (5, x) sent to 1</script>"
        "\tcount=0x00000005 handset=2026-12-24T00:00:01.000Z\n";

    std::vector<zel::notice_entry> journal{
        pair_notice(0, 1798020000200, 0xffffff00, kMidnight, 0xffffff00, kMidnight),
        // 1.5 s later by its own count than the first pair says: a jump of +1500 ms
        pair_notice(1, 1798020000600, 0x100, kMidnight + 15, 0x100, kMidnight + 1515),
        pair_notice(2, 1798020000900, 5, kMidnight + 1000, 5, kMidnight + 1000 - 250),
    };

    zel::drive::timeline_story story(zel::drive::timeline_range range = {}) {
        std::istringstream log(kLog);
        return zel::drive::timeline_of(log, journal, range);
    }
};

TEST_F(TimelineStory, EachRecordIsInItsLaneInTheHostsOrder) {
    const struct {
        const char* lane;
        const char* kind;
        int64_t at_ms; // after midnight, the handset's time
    } expected[] = {
        {"startup", "boot", 0},  {"bases", "pair", 0},    {"clock", "advance", 15},
        {"clock", "wrap", 15},   {"network", "nitz", 15}, {"user", "set", 15},
        {"bases", "pair", 15},   {"clock", "set", 16},    {"rebase", "request", 1000},
        {"bases", "pair", 1000},
    };
    const auto s = story();
    ASSERT_EQ(s.marks.size(), std::size(expected));
    for (size_t i = 0; i < s.marks.size(); ++i) {
        EXPECT_EQ(s.marks[i].lane, expected[i].lane) << i;
        EXPECT_EQ(s.marks[i].kind, expected[i].kind) << i;
        EXPECT_EQ(s.marks[i].tod_ms, kMidnight + expected[i].at_ms) << i;
    }
    EXPECT_EQ(s.unplaced, 1u); // the boot marker was written before the segment was up
    EXPECT_EQ(s.counts.size(), s.marks.size() - 1); // a wrap is no record of its own
}

// A line of another process written a moment after the wrap but with the
// count it read before is no second wrap (nor a step back then forward).
TEST(TimelineWraps, ARecordWrittenOutOfOrderAcrossTheWrapIsNoWrap) {
    std::istringstream log("2026-12-23T10:00:00.100Z board: booted: manual clock\tcount=0xffffff00 "
                           "handset=2026-12-24T00:00:00.000Z\n"
                           "2026-12-23T10:00:00.300Z board: clock advance 512\tcount=0x00000100 "
                           "handset=2026-12-24T00:00:00.015Z\n"
                           "2026-12-23T10:00:00.301Z devmgr: late\tcount=0xffffff80 "
                           "handset=2026-12-24T00:00:00.011Z\n"
                           "2026-12-23T10:00:00.302Z modem: after\tcount=0x00000180 "
                           "handset=2026-12-24T00:00:00.017Z\n"
                           "2026-12-23T10:00:00.400Z board: clock advance 4293918720"
                           "\tcount=0xfff00180 handset=2026-12-25T12:24:00.000Z\n"
                           "2026-12-23T10:00:00.500Z modem: on\tcount=0xfff00190 "
                           "handset=2026-12-25T12:24:00.001Z\n");
    const zel::drive::timeline_story s = zel::drive::timeline_of(log, {}, {});
    size_t wraps = 0;
    for (const timeline_mark& m : s.marks)
        wraps += m.kind == "wrap";
    EXPECT_EQ(wraps, 1u) << "the advance of 512 went round once; a far advance that does not "
                            "pass 2^32 is no wrap";
}

// On a live clock every line reads a count that goes forward: the readings
// that pass 2^32 went round once, and a late line a little behind is none.
TEST(TimelineWraps, ALiveClocksReadingsWrapOnceWhenTheyPass2To32) {
    std::istringstream log("2026-12-23T10:00:00.100Z board: booted: live clock\tcount=0xfffffe00 "
                           "handset=2026-12-24T00:00:00.000Z\n"
                           "2026-12-23T10:00:00.110Z modem: a\tcount=0x00000040 "
                           "handset=2026-12-24T00:00:00.010Z\n"
                           "2026-12-23T10:00:00.111Z devmgr: late\tcount=0xffffff00 "
                           "handset=2026-12-24T00:00:00.008Z\n"
                           "2026-12-23T10:00:00.120Z modem: b\tcount=0x00000200 "
                           "handset=2026-12-24T00:00:00.020Z\n");
    const zel::drive::timeline_story s = zel::drive::timeline_of(log, {}, {});
    size_t wraps = 0;
    for (const timeline_mark& m : s.marks)
        wraps += m.kind == "wrap";
    EXPECT_EQ(wraps, 1u);
}

TEST_F(TimelineStory, APairsJumpIsItsTimeLessThePreviousPairsAtTheSameCount) {
    std::vector<std::optional<int64_t>> jumps;
    for (const timeline_mark& m : story().marks)
        if (m.kind == "pair")
            jumps.push_back(m.jump_ms);
    // The first has nothing before it; the second is 1515 ms past the
    // first carried across the wrap (512 ticks, 15.625 ms later); the third
    // is the second carried 2^32 - 251 ticks on (the count went back by a
    // set, and a pair reads that as a whole wrap less 251 ticks), less 750.
    ASSERT_EQ(jumps.size(), 3u);
    EXPECT_FALSE(jumps[0]);
    EXPECT_EQ(jumps[1], 1499);                         // 1515 - 15.625, to the nearest
    EXPECT_EQ(jumps[2], 750 - (1515 + 131072000 - 8)); // 251 ticks: 7.66 ms
}

TEST_F(TimelineStory, NetworkTimeIsDecodedWithItsZoneAndDaylight) {
    const auto s = story();
    const auto nitz = std::find_if(s.marks.begin(), s.marks.end(),
                                   [](const timeline_mark& m) { return m.kind == "nitz"; });
    ASSERT_NE(nitz, s.marks.end());
    EXPECT_EQ(nitz->label, "2027-01-03T12:00:00.000Z, UTC+01:00, daylight 60 min");
}

TEST_F(TimelineStory, TheRangeIsOnTheHandsetsAxis) {
    const auto s = story({kMidnight + 15, kMidnight + 16});
    ASSERT_EQ(s.marks.size(), 6u);
    EXPECT_EQ(s.marks.front().kind, "advance");
    EXPECT_EQ(s.marks.back().kind, "set");
}

TEST_F(TimelineStory, ThePageCarriesOutsideTextOnlyAsDataAndTheTableTellsTheJumps) {
    const std::string page = zel::drive::timeline_page(story(), "<b>dir</b>");
    EXPECT_EQ(page.find("</script>\\t"), std::string::npos);
    EXPECT_EQ(page.find("<b>dir"), std::string::npos);
    EXPECT_NE(page.find("\\u003c/script\\u003e"), std::string::npos);
    // one script for the data, one for the drawing: nothing fetched
    EXPECT_EQ(page.find(" src="), std::string::npos);
    EXPECT_EQ(page.find("http://", page.find("<body")), page.find("http://www.w3.org/2000/svg"));
    const std::string table = zel::drive::timeline_table(story());
    EXPECT_NE(table.find("+1499 ms (+1.5 s)"), std::string::npos) << table;
    EXPECT_NE(table.find("UTC+01:00"), std::string::npos) << table;
}

TEST_F(TimelineStory, AScribbledJournalEntryKeepsItsPlaceWithinTheCalendar) {
    // The journal lies in memory every process of the handset can write.
    for (const int64_t tod :
         {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
        journal.push_back(pair_notice(3, -1, 0, tod, 7, kMidnight));
        const auto s = story();
        const std::string page = zel::drive::timeline_page(s, "dir");
        EXPECT_NE(page.find("</html>"), std::string::npos);
        for (const timeline_mark& m : s.marks)
            EXPECT_LE(std::abs(m.tod_ms), 253402300800000) << m.record;
        journal.pop_back();
    }
}

} // namespace
