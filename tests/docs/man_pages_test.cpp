// The man pages as `man` shows them: zeltime's pages carry, beside their
// help, the sections a reader looks for; the library's page names every
// call the header exports, and the header's inline helpers.
#include "support/header_code.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened reads as an empty string with no error, so a caller that needs the
// file must test for emptiness itself.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each heading is searched with a newline on both sides, so it must be a whole line of the page
// source and not part of a longer heading. A missing page ends the test at once.
TEST(ManPages, ZeltimesPagesHaveTheSectionsBeyondTheHelp) {
    for (const char* page : {"zeltime.1", "zeltime-boot.1", "zeltime-reg-export.1"}) {
        const std::string text = file_text(ZEL_BUILD_DIR "/man/" + std::string(page));
        ASSERT_FALSE(text.empty()) << page;
        for (const char* section : {"\n.SH \"EXIT STATUS\"\n", "\n.SH ENVIRONMENT\n",
                                    "\n.SH FILES\n", "\n.SH \"SEE ALSO\"\n"})
            EXPECT_NE(text.find(section), std::string::npos) << page << ": " << section;
    }
    EXPECT_NE(file_text(ZEL_BUILD_DIR "/man/zeltime-boot.1").find("\n.SH EXAMPLES\n"),
              std::string::npos);
}

TEST(ManPages, TheLibrarysPageNamesEveryCall) {
    const std::string page = file_text(ZEL_SOURCE_DIR "/docs/man/zel_time.3");
    // Without a SYNOPSIS heading, or with an empty page, substr is given npos as its start and
    // throws, which fails the test.
    const std::string synopsis = page.substr(
        page.find(".SH SYNOPSIS"), page.find(".SH DESCRIPTION") - page.find(".SH SYNOPSIS"));
    const std::string header = zel::test::header_code(ZEL_SOURCE_DIR "/include/zel_time.h");
    // Captures the identifier just before the first parenthesis. Neither a semicolon nor a
    // parenthesis may be crossed, so a match cannot run on into the next declaration.
    std::set<std::string> calls = zel::test::matches_of(
        header, std::regex(R"(ZEL_API[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()"));
    calls.merge(zel::test::matches_of(
        header, std::regex(R"(static inline[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()")));
    // Keeps the loop below from passing on an empty set when a pattern stops matching. The number
    // has to follow the header when a call is added or removed.
    EXPECT_EQ(calls.size(), 14u);
    // The space before and the parenthesis after make it a whole-name search: a longer name that
    // merely ends or begins with this one does not count.
    for (const std::string& call : calls)
        EXPECT_NE(synopsis.find(" " + call + "("), std::string::npos) << call;
}

} // namespace
