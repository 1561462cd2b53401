// zeltime timeline: the page written into the handset directory (its path
// printed) or where -o says, the table with --text, the range on the
// handset's axis, and a directory without a log refused.
#include "support/cli_handset.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using zel::test::run_result;
using zel::test::run_zeltime;

class CmdTimeline : public zel::test::cli_handset {};

TEST_F(CmdTimeline, WritesThePageOrPrintsTheTable) {
    boot({"--count", "4294967040"}, false);
    ok({"clock", "advance", "512"});
    EXPECT_EQ(ok({"timeline"}), dir + "/timeline.html\n");
    const std::string page = file_text(dir + "/timeline.html");
    EXPECT_NE(page.find("\"wrap\""), std::string::npos);
    EXPECT_NE(page.find("clock advance 512"), std::string::npos);
    EXPECT_EQ(ok({"timeline", "-o", dir + "/elsewhere.html"}), dir + "/elsewhere.html\n");
    EXPECT_EQ(file_text(dir + "/elsewhere.html").find("<!DOCTYPE html>"), 0u);

    const std::string table = ok({"timeline", "--text"});
    EXPECT_EQ(table.find("handset time (UTC)"), 0u) << table;
    for (const char* seen : {"first pair", "board: clock advance 512", "count wrapped"})
        EXPECT_NE(table.find(seen), std::string::npos) << seen << "\n" << table;
    // A range after the run holds none of its records.
    const std::string after = ok({"timeline", "--text", "--since", "2100-01-01 00:00:00"});
    EXPECT_EQ(after.find("board:"), std::string::npos) << after;
    EXPECT_EQ(after.find("pair"), std::string::npos) << after;
}

TEST_F(CmdTimeline, ADirectoryWithoutALogIsRefused) {
    dir = zel::test::temp_dir("zel-cli");
    const run_result r = run_zeltime(dir, {"timeline", "--text"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no log in"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

} // namespace
