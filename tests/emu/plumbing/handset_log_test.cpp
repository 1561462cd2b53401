// The handset's log takes outside text: whatever a line's text holds, it
// stays one line, with no control byte in it, and of bounded length.
#include "emu/plumbing/handset_log.h"
#include "support/handset_fixture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// getline drops the newlines and gives no empty last line after a closing one, so three entries
// that each end in a newline come back as exactly three strings.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has_control_byte(const std::string& text) {
    // The unsigned type matters: where char is signed, bytes of 0x80 and up would be negative,
    // fall below 0x20 and count as control bytes. Newline is let through because it ends an entry;
    // the line count catches a stray one.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return true;
    return false;
}

TEST(HandsetLog, EachTextIsOneLineWithItsControlBytesEscaped) {
    const std::string dir = zel::test::temp_dir("zel-log");
    const std::string texts[] = {
        "x\n2026-12-23T12:00:00.000Z modem: FORGED line",
        "carriage\rreturn and \x1b[2J clear screen",
        std::string("nul\0byte", 8),
    };
    for (const std::string& t : texts)
        zel::handset_log(dir, "test", t);
    const std::string log = zel::test::log_text(dir);
    const std::vector<std::string> lines = lines_of(log);
    // An unescaped newline in the first text would make this four. It is an ASSERT because
    // lines[0] is read below.
    ASSERT_EQ(lines.size(), 3u) << log;
    EXPECT_FALSE(has_control_byte(log)) << log;
    for (const std::string& line : lines)
        EXPECT_NE(line.find("Z test: "), std::string::npos) << line;
    EXPECT_NE(lines[0].find("test: x\\n2026-12-23T12:00:00.000Z modem: FORGED line"),
              std::string::npos)
        << lines[0];
    zel::test::remove_tree(dir);
}

TEST(HandsetLog, LongTextIsCutAndSaysHowMuchWasLeftOut) {
    const std::string dir = zel::test::temp_dir("zel-log");
    zel::handset_log(dir, "test", std::string(zel::kLogTextLimit + 500, 'a'));
    const std::vector<std::string> lines = lines_of(zel::test::log_text(dir));
    ASSERT_EQ(lines.size(), 1u);
    // The 80 bytes leave room for the time stamp, the source name and the note of what was cut.
    EXPECT_LT(lines[0].size(), zel::kLogTextLimit + 80);
    EXPECT_NE(lines[0].find("... (500 more bytes)"), std::string::npos);
    zel::test::remove_tree(dir);
}

} // namespace
