/*
 * Checks that control bytes in a text come out as visible escapes, and that text over a limit is
 * cut with a count of the bytes left out.
 */
#include "emu/plumbing/printable_text.h"

#include <gtest/gtest.h>

namespace {

// A backslash already in the text is not doubled, so an escape in the result may also have been
// typed that way.
TEST(PrintableText, EscapesWhatCouldForgeALineOrDriveATerminal) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain words", "plain words"},
        {"x\n2026-12-23T12:00:00.000Z modem: FORGED", "x\\n2026-12-23T12:00:00.000Z modem: FORGED"},
        {"a\rb\tc\\d", "a\\rb\\tc\\d"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zel::printable_text(c.in), c.out) << c.out;
}

TEST(PrintableText, CutsLongTextAndSaysHowMuchWasLeftOut) {
    EXPECT_EQ(zel::printable_text(std::string(10, 'a'), 4), "aaaa... (6 more bytes)");
    EXPECT_EQ(zel::printable_text(std::string(4, 'a'), 4), "aaaa");
    // 300 bytes less the 100 reported puts the default limit at 200.
    EXPECT_EQ(zel::printable_text(std::string(300, 'z')).size(),
              zel::kPrintableLimit + std::string("... (100 more bytes)").size());
}

} // namespace
