/*
 * Polls the handset's event namespace until a named event is referenced or the caller's patience
 * runs out, and recognises the time events by name.
 */
#include "event_holder.h"

#include "emu/kernel/event_namespace.h"
#include "platform/time_events.h"

#include <thread>

namespace zel::drive {

bool event_held_within(zel::handset_segment& seg, const std::u16string& name,
                       std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    zel::event_look look{};
    const auto units = static_cast<uint32_t>(name.size());
    // An event that exists with no references counts as not held. Looking comes before the
    // deadline test, so even zero patience gets one look.
    while (!zel::kernel_event_look(seg, name.data(), units, look) || look.refs == 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool is_time_event(const std::string& name) {
    return name == TIME_EVENT_NAME_REGISTRY_UPDATED || name == TIME_EVENT_NAME_REGISTRY_FLUSH ||
           name == TIME_EVENT_NAME_SET_USER_TIME;
}

} // namespace zel::drive
