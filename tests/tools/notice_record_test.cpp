// The journal's entries as `zeltime notices` shows them, whatever their
// words hold.
#include "tools/zeltime/notice_record.h"

#include <gtest/gtest.h>

namespace {

TEST(NoticeRecord, EachKindHasItsFieldsAndEveryKindIsAString) {
    const struct {
        zel::notice_entry entry;
        const char* json;
    } cases[] = {
        // a bases notice: the pair, and the stamp's moment
        {{7, 1'000'000, 42, 16, {0, 1000, 0x00020003, 0x1}, 1'800'000},
         R"({"index":7,"arrived":"1970-01-01T00:00:00.001Z","arrived_count":42,)"
         R"("arrived_handset":"1970-01-01T00:30:00.000Z","kind":"bases",)"
         R"("tick":1000,"stamp":"0x0000000100020003","time":"1980-01-06T00:01:21.922Z"})"},
        // a settings notice
        {{8, 0, 0, 12, {4, 1, 3600, 0}, 0},
         R"({"index":8,"arrived":"1970-01-01T00:00:00.000Z","arrived_count":0,)"
         R"("arrived_handset":"1970-01-01T00:00:00.000Z","kind":"settings",)"
         R"("use_gsm_network_time":1,"apps_to_modem_time_offset":3600})"},
        // a bases code of the wrong size is no bases notice
        {{9, -1, 0, 12, {0, 1, 2, 3}, -1},
         R"({"index":9,"arrived":"1969-12-31T23:59:59.999Z","arrived_count":0,)"
         R"("arrived_handset":"1969-12-31T23:59:59.999Z","kind":"unknown",)"
         R"("code":0,"size":12})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeltime::json_text(zeltime::notice_record(c.entry)), c.json) << c.entry.index;
}

TEST(NoticeRecord, MarkersSayWhatWasMissed) {
    EXPECT_EQ(zeltime::record_line_text(zeltime::lost_record(3)), "kind: lost, notices: 3");
    EXPECT_EQ(zeltime::record_line_text(zeltime::refused_record(2)), "kind: refused, records: 2");
}

} // namespace
