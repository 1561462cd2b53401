/*
 * Limits refusal lines by a window that opens at the first refusal after the previous one has run
 * out, not on clock minutes.
 */
#include "refusal_log.h"

#include "clock_anchor.h"
#include "emu/plumbing/handset_log.h"

namespace zel {

namespace {

constexpr uint64_t kMinuteNs = 60'000'000'000;

} // namespace

void refusal_log::refused(const std::string& why) {
    const uint64_t now = host_mono_ns();
    if (minute_start_ == 0 || now - minute_start_ >= kMinuteNs) {
        minute_start_ = now;
        logged_ = 0;
    }
    if (logged_ >= kRefusalsLogged) {
        ++unlogged_;
        return;
    }
    ++logged_;
    std::string text = "refused a registration: " + why;
    // After 10 lines, refusals 11 to 15 are only counted, and the next window's first line reports
    // 5 more.
    if (unlogged_ > 0)
        text += " (" + std::to_string(unlogged_) + " more refused before it, not logged)";
    unlogged_ = 0;
    handset_log(dir_, "clockd", text);
}

} // namespace zel
