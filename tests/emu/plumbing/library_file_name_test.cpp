// The one rule for the names libraries load by, which the platform's loader
// and the device manager share: a bare file name of the library directory.
#include "emu/plumbing/library_file_name.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// The expected reasons fix which fault wins. A bad character or separator, whichever comes first,
// goes before two dots, so "../smem.dll" is named for its separator and "a b/c" for its space. A
// separator also goes before the length: 255 letters and a slash are a separator fault, 256
// letters a length fault.
TEST(LibraryFileName, TakesABareFileNameAndNothingThatCouldReachOutside) {
    const struct {
        std::string name;
        const char* why; // empty: taken
        const char* reading;
    } cases[] = {
        {"smem.dll", "", "a module of the directory"},
        {"zel_time-1.0.DLL", "", "letters of both cases, digits, '_', '-' and dots"},
        {"a", "", "one character"},
        {"-", "", "a dash alone is a file name"},
        {std::string(255, 'a'), "", "the longest name"},
        {std::string(256, 'a'), "a name longer than 255 characters", "one longer"},
        {std::string(255, 'a') + "/", "a name with a path separator",
         "a separator at the 256th character is named as one"},
        {"", "an empty name", "nothing"},
        {".", "not a file name", "the directory itself"},
        {"..", "a name with \"..\"", "the parent"},
        {"..smem.dll", "a name with \"..\"", "two dots, even inside a file name"},
        {"smem..dll", "a name with \"..\"", "two dots in the middle"},
        {"../smem.dll", "a name with a path separator", "one directory up"},
        {"/lib/smem.dll", "a name with a path separator", "an absolute path"},
        {"lib\\smem.dll", "a name with a path separator", "the platform's separator"},
        {"smem.dll ", "a character outside a plain file name", "a trailing space"},
        {"sm\xc3\xa9m.dll", "a character outside a plain file name", "a letter beyond ASCII"},
        {"smem\n.dll", "a character outside a plain file name", "a control character"},
        {"a b/c", "a character outside a plain file name", "the first fault is the one named"},
    };
    for (const auto& c : cases) {
        std::string why;
        const bool taken = library_file_name_check(c.name, why);
        // An empty reason in the table stands for a name that is taken, so one column gives both
        // the verdict and the text.
        EXPECT_EQ(taken, *c.why == '\0') << c.reading;
        // The text is compared for refusals alone; what the check leaves in why for a name it
        // takes is not pinned down here.
        if (!taken) {
            EXPECT_EQ(why, c.why) << c.reading;
        }
    }
}

} // namespace
} // namespace zel
