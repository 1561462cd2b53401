// The command line's records as text and as JSON: one form for every
// command, both from the same record.
#include "tools/zeltime/record_output.h"

#include <gtest/gtest.h>

namespace {

using zeltime::record;

TEST(RecordOutput, TextIsAKeyAndValueALine) {
    const struct {
        record r;
        const char* text;
    } cases[] = {
        // keys show '_' as a space; numbers, strings bare
        {{{"offset_ms", -250}, {"mode", "manual"}}, "offset ms: -250\nmode: manual\n"},
        // true and false as yes and no, null as none
        {{{"enabled", true}, {"daylight", false}, {"holder", nullptr}},
         "enabled: yes\ndaylight: no\nholder: none\n"},
        // a nested record's fields carry its key
        {{{"clock", {{"mode", "live"}, {"count", 5}}}}, "clock mode: live\nclock count: 5\n"},
        // a list of values on one line; an empty list is none
        {{{"data", {1, 2, 3}}, {"events", record::array()}}, "data: 1 2 3\nevents: none\n"},
        // a list of records: a line each
        {{{"events", {{{"index", 0}, {"data", {7, 8}}}, {{"index", 1}, {"data", {9}}}}}},
         "events: index: 0, data: 7 8\nevents: index: 1, data: 9\n"},
        // a string with control bytes is escaped whole, so the field stays one line
        {{{"handset", "/tmp/a\nb\\c"}, {"plain", "C:\\dir"}},
         "handset: /tmp/a\\nb\\c\nplain: C:\\dir\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeltime::record_text(c.r), c.text) << zeltime::json_text(c.r);
}

TEST(RecordOutput, ALineJoinsTheFields) {
    const record r = {{"index", 3}, {"kind", "bases"}, {"stamp", zeltime::stamp_hex(0x100020003)}};
    EXPECT_EQ(zeltime::record_line_text(r), "index: 3, kind: bases, stamp: 0x0000000100020003");
}

TEST(RecordOutput, JsonIsOneLineInTheOrderTheFieldsWereAdded) {
    record r;
    r["zeta"] = 1;
    r["alpha"] = "a\nb";
    r["big"] = uint64_t{18446744073709551615u};
    EXPECT_EQ(zeltime::json_text(r), R"({"zeta":1,"alpha":"a\nb","big":18446744073709551615})");
    r["bytes"] = std::string("ok\xff");
    EXPECT_EQ(zeltime::json_text(r).substr(zeltime::json_text(r).find("\"bytes\"")),
              "\"bytes\":\"ok\xEF\xBF\xBD\"}")
        << "a byte that is not UTF-8 becomes U+FFFD instead of an exception";
}

} // namespace
