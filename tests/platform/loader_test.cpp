// Library loading: only bare file names of the handset's library directory
// load; a refused name says why in the handset's log.
#include "platform/core_loader.h"
#include "support/handset_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Opens the log anew on each call, so lines added since the last call are seen. A log that cannot
// be opened gives an empty string.
std::string handset_log_text(const std::string& dir) {
    std::ifstream in(dir + "/log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Loader : public ::testing::Test {
  protected:
    // The framework builds a new fixture object for each test, so files copied or removed below,
    // and the log, belong to one test's handset.
    zel::test::handset board;
};

// The text in why is searched for in the log, while reading only labels a failed check.
struct refused_name {
    const char16_t* name;
    const char* why;
    const char* reading;
};

TEST_F(Loader, ANameThatCouldReachOutsideTheLibraryDirectoryNeverLoads) {
    // Real modules where each name would find one, were it followed.
    fs::create_directory(board.dir() + "/sub");
    fs::copy_file(board.dir() + "/lib/smem.dll", board.dir() + "/smem.dll");
    fs::copy_file(board.dir() + "/lib/smem.dll", board.dir() + "/sub/smem.dll");
    // This copy lies in the library directory itself, so refusing ..smem.dll comes from the rule
    // on names and not from a missing file.
    fs::copy_file(board.dir() + "/lib/smem.dll", board.dir() + "/lib/..smem.dll");
    const std::string abs = board.dir() + "/smem.dll";
    // Widens the path character by character, which is right for ASCII only. The table keeps a
    // bare pointer into this string, so it has to outlive the loop.
    const std::u16string abs16(abs.begin(), abs.end());
    const refused_name table[] = {
        {u"../smem.dll", "a name with a path separator", "the handset directory, one up"},
        {u"../sub/smem.dll", "a name with a path separator", "a sibling directory"},
        {abs16.c_str(), "a name with a path separator", "an absolute path"},
        {u"..\\smem.dll", "a name with a path separator", "the platform's separator"},
        {u"..smem.dll", "a name with \"..\"", "two dots, even inside a file name"},
        {u"..", "a name with \"..\"", "the parent itself"},
        {u".", "not a file name", "the directory itself"},
        {u"", "an empty name", "nothing"},
        {u"smem.dll ", "a character outside a plain file name", "a trailing space"},
        {u"sm\u00e9m.dll", "a character outside a plain file name", "a letter beyond ASCII"},
        {u"smem.dll\u2215x", "a character outside a plain file name", "a look-alike slash"},
    };
    for (const refused_name& row : table) {
        EXPECT_EQ(core_load_library(row.name), 0u) << row.reading;
        EXPECT_NE(handset_log_text(board.dir()).find(row.why), std::string::npos) << row.reading;
    }
    // Neither a null name nor one of 256 characters has a row above: only the zero handle is
    // checked for them, not the log.
    EXPECT_EQ(core_load_library(nullptr), 0u);
    std::string too_long(256, 'a');
    EXPECT_EQ(core_load_library(std::u16string(too_long.begin(), too_long.end()).c_str()), 0u);
}

TEST_F(Loader, APlainNameLoadsFromTheLibraryDirectory) {
    // Uses of the module are counted: this load makes one and the repeated load two. The first
    // free leaves one, so lookups still work, the second leaves none, and a third free returns 0.
    const core_module smem = core_load_library(u"smem.dll");
    ASSERT_NE(smem, 0u);
    EXPECT_EQ(core_load_library(u"smem.dll"), smem) << "loaded already: the same handle";
    EXPECT_NE(core_get_proc_address(smem, u"smsm_get_state"), nullptr);
    // Here and in the next check, a lookup has to stay within the module's own functions. A plain
    // dlsym on a handle would also search the libraries the module depends on.
    EXPECT_EQ(core_get_proc_address(smem, u"smsm_set_state"), nullptr) << "the driver library's";
    EXPECT_EQ(core_get_proc_address(smem, u"memcpy"), nullptr) << "a module it uses";
    EXPECT_EQ(core_get_proc_address(smem, u""), nullptr);
    EXPECT_EQ(core_get_proc_address(0, u"smsm_get_state"), nullptr);
    EXPECT_EQ(core_free_library(smem), 1u);
    EXPECT_NE(core_get_proc_address(smem, u"smsm_get_state"), nullptr) << "one use is left";
    EXPECT_EQ(core_free_library(smem), 1u);
    EXPECT_EQ(core_get_proc_address(smem, u"smsm_get_state"), nullptr);
    EXPECT_EQ(core_free_library(smem), 0u);
    EXPECT_EQ(core_free_library(0), 0u);
}

TEST_F(Loader, AMissingModuleSaysSoInTheLog) {
    // The name itself is a plain one, so the load passes the rules on names and fails for want of
    // the file.
    fs::remove(board.dir() + "/lib/trstai_extension.dll");
    EXPECT_EQ(core_load_library(u"trstai_extension.dll"), 0u);
    EXPECT_NE(handset_log_text(board.dir()).find("loader: cannot load trstai_extension.dll"),
              std::string::npos);
}

TEST_F(Loader, TheCaseOfANameDoesNotCount) {
    const core_module smem = core_load_library(u"smem.dll");
    ASSERT_NE(smem, 0u);
    EXPECT_EQ(core_load_library(u"SMEM.DLL"), smem);
    EXPECT_EQ(core_load_library(u"NO_SUCH.DLL"), 0u);
    // The upper-case load gave back the same handle and counted as a second use, hence two frees.
    core_free_library(smem);
    core_free_library(smem);
}

} // namespace
