// The registrations a clock server refuses, in the servers' log (DIR/log,
// beside each server's start and end, where whoever looks into the
// servers' directory reads what they did): each with its reason, at most
// kRefusalsLogged a minute, so that a peer that keeps asking cannot fill
// the disk; those beyond are counted, and the count goes with the next line
// that is logged. The refused board says it once in its own log too.
#ifndef ZEL_EMU_CLOCK_REFUSAL_LOG_H
#define ZEL_EMU_CLOCK_REFUSAL_LOG_H

#include <cstdint>
#include <string>

namespace zel {

inline constexpr int kRefusalsLogged = 10;

class refusal_log {
  public:
    explicit refusal_log(std::string dir) : dir_(std::move(dir)) {}
    void refused(const std::string& why);

  private:
    const std::string dir_;
    uint64_t minute_start_ = 0;
    int logged_ = 0;        // this minute
    uint64_t unlogged_ = 0; // since the last line
};

} // namespace zel

#endif
