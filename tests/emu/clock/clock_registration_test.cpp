// A board's registration with a clock server, as the server parses it:
// only the text a board of this segment layout sends is taken, and every
// refusal says why without repeating what it was sent.
#include "emu/clock/clock_registration.h"
#include "emu/plumbing/handset_segment.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(ClockRegistration, OnlyWhatABoardOfThisLayoutSendsIsTaken) {
    const std::string version = std::to_string(kSegmentVersion);
    const std::string other = std::to_string(kSegmentVersion + 1);
    const struct {
        std::string text;
        const char* why; // empty: taken
        const char* reading;
    } cases[] = {
        {"clock " + version, "", "what a board sends"},
        {clock_registration_text(), "", "the builder's text"},
        {"clock " + other, "for segment version", "a board of another layout"},
        {"clock 0" + version, "for segment version", "the version with a leading zero"},
        {"clock 4294967295", "for segment version", "the largest version"},
        {"clock 4294967296", "not a registration", "past 32 bits"},
        {"clock 99999999999", "not a registration", "eleven digits"},
        {"clock", "not a registration", "the word alone"},
        {"clock ", "not a registration", "the word and no version"},
        {"clock " + version + " ", "not a registration", "a trailing space"},
        {"clock -" + version, "not a registration", "a sign"},
        {"clock +" + version, "not a registration", "a plus sign"},
        {"clock  " + version, "not a registration", "two spaces"},
        {"CLOCK " + version, "not a registration", "another case"},
        {std::string("clock ") + version + '\0', "not a registration", "a stray NUL"},
        {"", "not a registration", "nothing (no packet came)"},
        {"register", "not a registration", "another channel's word"},
    };
    for (const auto& c : cases) {
        std::string why;
        const bool taken = parse_clock_registration(c.text, why);
        EXPECT_EQ(taken, *c.why == '\0') << c.reading << ": " << why;
        if (!taken) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.reading << ": " << why;
        }
    }
}

} // namespace
} // namespace zel
