// A handset of the test's own: booted in a temporary directory with a
// manual clock, and this test process's library attached to it, so that
// tests exercise the real platform binding.
#ifndef ZEL_TESTS_SUPPORT_HANDSET_FIXTURE_H
#define ZEL_TESTS_SUPPORT_HANDSET_FIXTURE_H

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/board_protocol.h"

#include <gtest/gtest.h>
#include <string>

namespace zel::test {

class handset {
  public:
    explicit handset(board_options options = manual());
    ~handset();
    handset(const handset&) = delete;
    handset& operator=(const handset&) = delete;

    const std::string& dir() const { return dir_; }
    // A request to the board that must succeed ("clock advance 5").
    void request(const std::string& text);
    void set_count(uint32_t count) { request(clock_set_request(count)); }
    void advance(uint32_t ticks) { request(clock_advance_request(ticks)); }

    static board_options manual();

  private:
    std::string dir_;
};

// A fresh temporary directory (removed by the caller, or left for a look).
std::string temp_dir(const char* prefix = "zel-test");
void remove_tree(const std::string& dir);
// Everything the handset's log in `dir` holds.
std::string log_text(const std::string& dir);

} // namespace zel::test

#endif
