// ril.dll: the radio interface layer as the time service uses it. A
// registration asks for notification classes; from then on a thread of the
// layer calls the notification callback with every network time record that
// the board's radio source delivers (DIR/radio.sock), until the
// registration ends. A board that goes away is noticed; the thread tries
// again every half second and ends with its registration.
#include "emu/kernel/kernel_misc.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/radio_protocol.h"
#include "peer.h"
#include "platform/radio_link.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
constexpr int32_t kOutOfRegistrations = static_cast<int32_t>(0x8007000Eu);
constexpr int kSlots = 8;

struct registration {
    std::atomic<bool> active{false};
    ril_notify_callback notify = nullptr;
    uint32_t classes = 0;
    uint32_t parameter = 0;
};

registration g_slots[kSlots];

// Marks a record as handled by the time service, for whoever waits on it.
void served() {
    if (zel::handset_segment* seg = zel::peer::segment())
        zel::kernel_misc_of(*seg).marks.radio_notices.fetch_add(1, std::memory_order_release);
}

void serve(registration& r) {
    const std::string& dir = zel::peer::handset_dir();
    while (r.active.load()) {
        int fd = zel::channel_subscribe(dir, zel::kRadioSocket, 1000);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        char buf[256];
        while (r.active.load()) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break; // the board went away
            ril_nitz_record record;
            std::string why;
            if (n > 0 &&
                zel::parse_nitz_message(std::string_view(buf, static_cast<size_t>(n)), record,
                                        why) &&
                (r.classes & zel::kRadioNitzClass) && r.active.load()) {
                r.notify(zel::kRadioNitzCode, &record, sizeof record, r.parameter);
                served();
            }
        }
        close(fd);
    }
}

} // namespace

ZEL_PEER int32_t RIL_Initialize(uint32_t, ril_result_callback, ril_notify_callback notify,
                                uint32_t classes, uint32_t parameter, uint32_t* handle) {
    if (!notify || !handle)
        return kInvalidArgument;
    for (int i = 0; i < kSlots; ++i) {
        registration& r = g_slots[i];
        bool idle = false;
        if (!r.active.compare_exchange_strong(idle, true))
            continue;
        r.notify = notify;
        r.classes = classes;
        r.parameter = parameter;
        std::thread([&r] { serve(r); }).detach();
        *handle = static_cast<uint32_t>(i + 1);
        zel::handset_log(zel::peer::handset_dir(), "ril", "registration " + std::to_string(i + 1));
        return 0;
    }
    return kOutOfRegistrations;
}

ZEL_PEER int32_t RIL_Deinitialize(uint32_t handle) {
    if (handle == 0 || handle > kSlots || !g_slots[handle - 1].active.exchange(false))
        return kInvalidArgument;
    zel::handset_log(zel::peer::handset_dir(), "ril",
                     "registration " + std::to_string(handle) + " ended");
    return 0;
}
