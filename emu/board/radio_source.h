// The board's radio layer source: network time notifications, as
// `zeltime nitz` injects them, delivered to every ril.dll of the handset
// that registered. Registrations come over DIR/radio.sock, and each
// notification then goes to them (radio_protocol.h).
// A registration whose peer went away is dropped at the next delivery.
// One thread takes connections and waits on every one that has not
// registered yet, each for kRadioRegisterWait at most, and no more than
// kRadioMaxPending of them at once (a newcomer then takes the place of the
// one waiting the longest), so that idle peers are dropped in bounded time
// and never keep a registration waiting. A bad packet is answered with its
// reason and logged, a few lines a minute at most.
#ifndef ZEL_EMU_BOARD_RADIO_SOURCE_H
#define ZEL_EMU_BOARD_RADIO_SOURCE_H

#include "emu/plumbing/log_budget.h"
#include "emu/plumbing/radio_protocol.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel {

// One registration per process of the handset that loaded ril.dll.
inline constexpr size_t kRadioMaxSubscribers = 64;
inline constexpr size_t kRadioMaxPending = 16;
inline constexpr std::chrono::milliseconds kRadioRegisterWait{2000};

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
    // A connection that has not registered yet.
    struct pending {
        int fd;
        std::chrono::steady_clock::time_point since;
    };

    void accept_loop();
    void make_room(std::vector<pending>& waiting);
    void take_registration(int fd);
    void refuse(int fd, const std::string& why, std::string_view packet);

    std::string dir_;
    int listener_ = -1;
    log_budget refusals_{10, std::chrono::minutes(1)}; // the accept thread's
    std::mutex mutex_;
    std::vector<int> subscribers_; // guarded by mutex_
    std::thread thread_;
};

} // namespace zel

#endif
