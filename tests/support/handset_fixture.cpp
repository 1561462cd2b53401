/*
 * Boots a handset in a directory of its own and attaches this process's library to it; the
 * destructor takes both down again. Board requests, log and cleanup all find the handset through
 * that directory. Boot or attach failures are recorded without throwing, so the test body still
 * runs.
 */
#include "handset_fixture.h"

#include "attach.h"
#include "emu/plumbing/handset_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zel::test {

std::string temp_dir(const char* prefix) {
    std::string templ = std::filesystem::temp_directory_path().string() + "/" + prefix + ".XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so templ holds the real path
    // afterwards.
    if (!mkdtemp(templ.data()))
        ADD_FAILURE() << "cannot make a temporary directory";
    return templ;
}

void remove_tree(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string log_text(const std::string& dir) {
    std::ifstream in(handset_path(dir, kLogFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

board_options handset::manual() {
    board_options o;
    o.mode = clock_mode::manual;
    return o;
}

handset::handset(board_options options) : dir_(temp_dir("zel-handset")) {
    // A directory set by the caller is overwritten.
    options.dir = dir_;
    boot_request r;
    r.board = options;
    r.bin_dir = ZEL_BIN_DIR;
    std::string error;
    if (!handset_boot(r, error))
        ADD_FAILURE() << "boot failed: " << error;
    if (!host_reattach(dir_.c_str()))
        ADD_FAILURE() << "the library did not attach to " << dir_;
}

handset::~handset() {
    host_reattach("/nonexistent-handset");
    std::string error;
    handset_halt(dir_, error);
    remove_tree(dir_);
}

void handset::request(const std::string& text) {
    std::string answer, error;
    // A failed ASSERT_TRUE leaves only this function; the calling test goes on.
    ASSERT_TRUE(board_request(dir_, text, answer, error)) << text << ": " << error;
}

} // namespace zel::test
