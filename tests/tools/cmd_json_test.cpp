// Every reading command of zeltime with --json, against a booted handset
// with a manual clock: each prints JSON that parses, with its key fields of
// the right types, and every moment in RFC 3339 form (UTC, milliseconds).
#include "support/child_process.h"
#include "support/cli_handset.h"
#include "support/zeltime_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace {

using nlohmann::json;

// Each case in the table below names fields by path and gives a kind for each; has_kind turns the
// kind into a check on the parsed value. The kinds are JSON's own types except moment, which is a
// string that must also have the RFC 3339 form is_moment looks for. A new kind needs its own case
// in has_kind.
enum class kind { string, number, boolean, null, object, array, moment };

bool is_moment(const json& v) {
    // Static, so the pattern is compiled once and shared by every call. It asks for exactly three
    // fraction digits and a capital Z, so 2026-12-23T11:00:00Z or a moment with an offset such as
    // +01:00 does not pass.
    static const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    // The type is checked first because get<std::string>() throws on a value that is not a string.
    // regex_match must match the whole text, so a moment with anything before or after it is
    // refused.
    return v.is_string() && std::regex_match(v.get<std::string>(), rfc3339);
}

bool has_kind(const json& v, kind k) {
    switch (k) {
    case kind::string:
        return v.is_string();
    case kind::number:
        // Integers only: 680 passes and 680.0 does not, so a count or a time printed as a fraction
        // fails here.
        return v.is_number_integer();
    case kind::boolean:
        return v.is_boolean();
    case kind::null:
        return v.is_null();
    case kind::object:
        return v.is_object();
    case kind::array:
        return v.is_array();
    case kind::moment:
        return is_moment(v);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns of unhandled enumerators can point out a kind added above and forgotten here.
    return false;
}

// A field by its JSON pointer ("/clock/mode"), its kind, and, where the
// handset makes it certain, its value.
struct field {
    // Must be empty or begin with a slash, or building the json_pointer throws. A number in the
    // path picks an array element: /events/0/id is the id of the first event.
    const char* pointer;
    kind type;
    // Since null stands for no expectation, a field that must itself be null is given as
    // kind::null with no value, as the interrupt lock's holder is.
    json value = json(); // null: any value of its kind
};

struct json_case {
    std::vector<std::string> args;
    std::vector<field> fields; // of every line (a stream prints several)
    // False asks for exactly one line of output, true for at least two.
    bool stream = false;
};

class ZeltimeJson : public zel::test::cli_handset {
  protected:
    void SetUp() override {
        boot({}, false); // the device manager too: notices, a registered extension
        // Known ticks on a manual clock make exact values possible below: the count is 327680 in
        // each record that carries it, and the ticks elapsed since 327000 are 680.
        ok({"clock", "set", "327680"});
        // The modem's answer to the start-up's bases request comes through
        // the extension's thread, after boot has returned.
        ASSERT_TRUE(zel::test::eventually(
            [&] { return ok({"notices"}).find("kind: bases") != std::string::npos; }));
    }

    // Every line of the command's output as JSON; a failure names the line.
    std::vector<json> lines_of(const std::vector<std::string>& args) {
        std::vector<json> lines;
        std::istringstream out(ok(args));
        for (std::string line; std::getline(out, line);) {
            // With exceptions off, a line that is not JSON gives a discarded value instead of
            // ending the test. The value still goes into the result, where the object check in
            // expect_fields fails on it too.
            json v = json::parse(line, nullptr, false);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // this function returns a vector.
            EXPECT_FALSE(v.is_discarded()) << args[0] << ": not JSON: " << line;
            lines.push_back(v);
        }
        return lines;
    }
};

// Returns void so that ASSERT can leave it. A fatal failure ends the check of this one record; the
// caller goes on to its next line or case.
void expect_fields(const json& v, const std::vector<field>& fields, const std::string& what) {
    ASSERT_TRUE(v.is_object()) << what << ": " << v;
    for (const field& f : fields) {
        const json::json_pointer at(f.pointer);
        // Must come before v[at]: v is const, so looking up a missing path cannot add it as null,
        // and is an error instead.
        ASSERT_TRUE(v.contains(at)) << what << ": no " << f.pointer << " in " << v;
        EXPECT_TRUE(has_kind(v[at], f.type)) << what << ": " << f.pointer << " is " << v[at];
        if (!f.value.is_null()) {
            // Numbers compare by value, so the signed 327680 of the table equals the unsigned one
            // the parser makes.
            EXPECT_EQ(v[at], f.value) << what << ": " << f.pointer;
        }
    }
}

TEST_F(ZeltimeJson, EveryReadingCommandPrintsItsRecord) {
    using k = kind;
    // Values are given only where the set-up or the arguments fix them; the rest are checked by
    // kind. For jul, 635860800 s from 1980-01-06 are 7359 days and 43200 s, which is 2000-02-29
    // 12:00:00. That day is a Tuesday and its day_of_week is 1, so the week counts from Monday as
    // 0.
    const json_case cases[] = {
        {{"status", "--json"},
         {{"/handset", k::string, dir},
          {"/running", k::boolean, true},
          {"/board_pid", k::number},
          {"/device_manager", k::boolean, true},
          {"/booted", k::moment},
          {"/clock/mode", k::string, "manual"},
          {"/clock/enabled", k::boolean, true},
          {"/clock/count", k::number, 327680},
          {"/clock/timeline", k::number},
          {"/interrupt_lock/holder", k::null},
          {"/interrupt_lock/taken_from_dead_holders", k::number, 0},
          {"/failed_writes/count", k::number, 0}}},
        {{"clock", "show", "--json"},
         {{"/mode", k::string, "manual"},
          {"/enabled", k::boolean, true},
          {"/count", k::number, 327680},
          {"/timeline", k::number}}},
        {{"ticks", "--json"}, {{"/ticks", k::number, 327680}}},
        {{"ticks", "--ms", "--json"}, {{"/ms", k::number}}},
        {{"ticks", "--elapsed", "327000", "--unit", "ticks", "--json"},
         {{"/elapsed", k::number, 680},
          {"/unit", k::string, "ticks"},
          {"/since", k::number, 327000}}},
        {{"get", "--json"},
         {{"/stamp", k::string},
          {"/ms", k::number},
          {"/secs", k::number},
          {"/uptime_ms", k::number}}},
        {{"get", "--secs", "--json"}, {{"/secs", k::number}}},
        {{"now", "--json"},
         {{"/time", k::moment}, {"/ms", k::number}, {"/ahead_of_host_ms", k::number}}},
        {{"modem", "show", "--json"},
         {{"/stamp", k::string},
          {"/time", k::moment},
          {"/count", k::number, 327680},
          {"/offset_ms", k::number, 0},
          {"/state0", k::string},
          {"/sync", k::string, "0x00000001"},
          {"/registered", k::number, 1},
          {"/requests", k::number},
          {"/pushes", k::number},
          {"/events", k::array},
          {"/events/0/id", k::string, "0x40001"},
          {"/events/0/data", k::array},
          {"/events/0/pid", k::number}}},
        {{"rtc", "--json"},
         {{"/clock", k::moment},
          {"/bias_minutes", k::number, 0},
          {"/daylight", k::boolean, false}}},
        {{"notices", "--json"},
         {{"/index", k::number},
          {"/arrived", k::moment},
          {"/arrived_count", k::number},
          {"/arrived_handset", k::moment},
          {"/kind", k::string}},
         true},
        {{"jul", "635860800", "--json"},
         {{"/year", k::number, 2000},
          {"/month", k::number, 2},
          {"/day", k::number, 29},
          {"/hour", k::number, 12},
          {"/minute", k::number, 0},
          {"/second", k::number, 0},
          {"/day_of_week", k::number, 1}}},
        {{"stress", "--seconds", "1", "--processes", "1", "--threads", "1", "--json"},
         {{"/queries_per_second", k::number},
          {"/query_p99_ns", k::number},
          {"/query_p999_ns", k::number},
          {"/longest_query_ns", k::number},
          {"/violations", k::number, 0}}},
    };
    for (const json_case& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        const std::vector<json> lines = lines_of(c.args);
        if (c.stream)
            EXPECT_GE(lines.size(), 2u) << what << "the settings and the bases of the start-up";
        else
            EXPECT_EQ(lines.size(), 1u) << what << "one record, on one line";
        // Each line of a stream is held to the same fields, so the notices row lists only what
        // settings and bases notices share. The fields of one kind are checked in
        // NoticesOfEachKindCarryTheirFields.
        for (const json& line : lines)
            expect_fields(line, c.fields, what);
    }
}

TEST_F(ZeltimeJson, ASingleValueIsARecordOfOneField) {
    for (const char* value : {"--stamp", "--ms", "--secs", "--uptime-ms"}) {
        const json r = json::parse(ok({"get", value, "--json"}));
        EXPECT_EQ(r.size(), 1u) << value << ": " << r;
    }
    const std::string bare = ok({"get", "--secs"});
    EXPECT_EQ(bare.find_first_not_of("0123456789"), bare.size() - 1)
        << "without --json, the bare number and its newline: " << bare;
}

TEST_F(ZeltimeJson, NoticesOfEachKindCarryTheirFields) {
    ok({"bases", "327680", "0x0000000100020003"});
    // The new notice can be taken as the last line because SetUp has already waited for the
    // start-up's bases; without that wait the modem's answer could arrive behind it.
    const std::vector<json> lines = lines_of({"notices", "--json"});
    ASSERT_FALSE(lines.empty());
    expect_fields(lines.front(),
                  {{"/kind", kind::string, "settings"},
                   {"/use_gsm_network_time", kind::number},
                   {"/apps_to_modem_time_offset", kind::number}},
                  "the start-up's settings notice");
    expect_fields(lines.back(),
                  {{"/kind", kind::string, "bases"},
                   {"/tick", kind::number, 327680},
                   {"/stamp", kind::string, "0x0000000100020003"},
                   {"/time", kind::moment, "1980-01-06T00:01:21.922Z"}},
                  "the bases installed here");
}

TEST_F(ZeltimeJson, FollowedNoticesComeAsOneObjectALine) {
    zel::test::zeltime_process follower(dir, {"notices", "--follow", "--json"});
    std::string line;
    uint64_t last = 0;
    // Reading the two earlier notices first makes the next line the one the command below causes,
    // and leaves in last the index it must follow.
    for (int seen = 0; seen < 2; ++seen) { // the start-up's settings and bases
        ASSERT_TRUE(follower.next_line(line)) << "notice " << seen;
        const json n = json::parse(line, nullptr, false);
        ASSERT_TRUE(n.is_object()) << line;
        last = n["index"].get<uint64_t>();
    }
    ok({"bases", "327680", "0x0000000100020003"});
    ASSERT_TRUE(follower.next_line(line)) << "the new notice, while it follows";
    const json n = json::parse(line, nullptr, false);
    ASSERT_TRUE(n.is_object()) << line;
    EXPECT_EQ(n["index"], last + 1);
    EXPECT_EQ(n["kind"], "bases");
    EXPECT_EQ(n["stamp"], "0x0000000100020003");
}

TEST_F(ZeltimeJson, EveryLogLineBeginsWithItsMomentInUtc) {
    std::istringstream log(ok({"log"}));
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines) {
        const size_t space = line.find(' ');
        // A line without a space gives npos, and substr then takes the whole line, which fails
        // unless it is a bare moment.
        EXPECT_TRUE(is_moment(line.substr(0, space))) << line;
    }
    // An empty log would pass the loop without a single check.
    EXPECT_GT(lines, 0);
}

} // namespace
