// The board's radio layer source: network time notifications, as
// `zeltime nitz` injects them, delivered to every ril.dll of the handset
// that registered. Registrations come over DIR/radio.sock, and each
// notification then goes to them (radio_protocol.h).
// A registration whose peer went away is dropped at the next delivery.
#ifndef ZEL_EMU_BOARD_RADIO_SOURCE_H
#define ZEL_EMU_BOARD_RADIO_SOURCE_H

#include "emu/plumbing/radio_protocol.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel {

// One registration per process of the handset that loaded ril.dll.
inline constexpr size_t kRadioMaxSubscribers = 64;

class radio_source {
  public:
    explicit radio_source(std::string dir);
    ~radio_source();
    radio_source(const radio_source&) = delete;
    radio_source& operator=(const radio_source&) = delete;

    bool start(std::string& error);
    // Sends one notification record to every registration; how many got it.
    int deliver(const ril_nitz_record& record);
    // The registrations whose peer is still there.
    size_t subscriber_count();

  private:
    void accept_loop();

    std::string dir_;
    int listener_ = -1;
    std::mutex mutex_;
    std::vector<int> subscribers_; // guarded by mutex_
    std::thread thread_;
};

} // namespace zel

#endif
