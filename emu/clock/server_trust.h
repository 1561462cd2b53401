// How far a board trusts its clock server. A server that fell behind once
// gets the clock again soon (a busy host may deschedule anyone for a
// moment); one that fell behind twice since it last served well is not
// trusted for a while, which doubles at each further fall up to a limit,
// and the board's log says so once, not each time: while the server is
// distrusted its registrations and falls are not logged. A server that
// serves well for kServedWellNs is forgiven; one that is gone (its
// connection closed) is another server the next time, so nothing is held
// against it.
#ifndef ZEL_EMU_CLOCK_SERVER_TRUST_H
#define ZEL_EMU_CLOCK_SERVER_TRUST_H

#include <cstdint>

namespace zel {

inline constexpr int kServerRetryMs = 100;                // after one fall
inline constexpr int kDistrustFirstMs = 1000;             // after two
inline constexpr int kDistrustMaxMs = 64'000;             // the longest wait
inline constexpr uint64_t kServedWellNs = 60'000'000'000; // serving this long forgives

struct server_verdict {
    int retry_ms;    // wait this long before registering again
    bool distrusted; // the wait is a distrust's
    bool tell;       // the first distrust since the server was last forgiven: log it
};

class server_trust {
  public:
    // The server took the clock and fell behind after serving `served_ns`.
    server_verdict fell_behind(uint64_t served_ns);
    // The server's connection closed.
    void gone() { *this = server_trust{}; }
    // Whether the distrust was told: the board then logs nothing of this
    // server until it is forgiven or gone.
    bool quiet() const { return told_; }

  private:
    int falls_ = 0;
    int distrust_ms_ = 0;
    bool told_ = false;
};

} // namespace zel

#endif
