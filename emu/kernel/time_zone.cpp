#include "time_zone.h"

#include "kernel_misc.h"
#include "write_failures.h"

#include <cstring>

namespace zel {

namespace {

const reg_path& zone_key() {
    static const reg_path path{kRootLocalMachine, {"Time Zones", "Current"}};
    return path;
}

struct zone_copy {
    uint32_t daylight = 0;
    TIME_ZONE_INFORMATION info{};
};

// The zone as the hive has it; ERROR_SUCCESS also when the hive, the key
// or a value is absent (UTC, standard time).
uint32_t hive_zone(const kernel_context& ctx, zone_copy& out) {
    // The body succeeds even when the key or a value is missing, leaving the zeros `out` came
    // with, so a failure code here comes from reaching the hive itself.
    const uint32_t code = ctx.with_hive([&](hive& h) {
        reg_key_id key = 0;
        if (h.find(zone_key(), key) != ERROR_SUCCESS)
            return ERROR_SUCCESS;
        reg_value v;
        if (h.get(key, kTimeZoneInformation, v) == ERROR_SUCCESS &&
            v.data.size() == sizeof out.info)
            std::memcpy(&out.info, v.data.data(), sizeof out.info);
        // One nonzero byte is enough to count as in effect: 0, 0, 1, 0 gives 1.
        if (h.get(key, kTimeZoneDaylight, v) == ERROR_SUCCESS && v.data.size() == 4)
            out.daylight = v.data[0] | v.data[1] | v.data[2] | v.data[3] ? 1 : 0;
        return ERROR_SUCCESS;
    });
    return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
}

// Makes sure the kernel's copy holds the hive's zone for this boot.
bool load(const kernel_context& ctx) {
    time_zone_state& zone = kernel_misc_of(ctx.seg).zone;
    {
        kernel_lock_held held(zone.lock);
        if (zone.loaded)
            return true;
    }
    // The hive is read with the zone's lock dropped: a writer already holds the hive when it takes
    // this lock, so holding the two in the opposite order could deadlock.
    zone_copy copy;
    if (hive_zone(ctx, copy) != ERROR_SUCCESS)
        return false;
    // Storing over a copy that is already loaded could bring back a zone older than one written
    // since the hive was read above.
    kernel_lock_held held(zone.lock);
    if (!zone.loaded) { // a writer of another process may have been first
        zone.info = copy.info;
        zone.daylight = copy.daylight;
        zone.loaded = 1;
    }
    return true;
}

reg_value binary_of(const TIME_ZONE_INFORMATION& info) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    return {REG_BINARY, std::vector<uint8_t>(bytes, bytes + sizeof info)};
}

// Little-endian bytes of `n`, of which only the lowest is kept; that suffices for the 0 and 1
// passed here, 1 becoming 1, 0, 0, 0.
reg_value dword_of(uint32_t n) {
    return {REG_DWORD, {static_cast<uint8_t>(n), 0, 0, 0}};
}

// Whether `ticket` came after `held` (tickets wrap).
bool later(uint32_t ticket, uint32_t held) {
    return static_cast<int32_t>(ticket - held) > 0;
}

// Writes one value in a hive transaction that also takes a ticket, and
// once the transaction has committed applies `apply` to the kernel's copy,
// unless a later commit's value is there already (`field` is the ticket of
// the value the copy holds). A write that fails changes nothing in the
// copy: ERROR_SUCCESS, else the hive's code with its words in `why`.
uint32_t write_value(const kernel_context& ctx, const char* name, const reg_value& value,
                     uint32_t time_zone_state::*field,
                     const std::function<void(time_zone_state&)>& apply, std::string& why) {
    time_zone_state& zone = kernel_misc_of(ctx.seg).zone;
    uint32_t ticket = 0;
    bool ran = false;
    const uint32_t code = ctx.with_hive([&](hive& h) {
        ran = true;
        const uint32_t result = h.transaction([&] {
            if (const uint32_t failed = h.set(zone_key(), name, value))
                return failed;
            kernel_lock_held held(zone.lock);
            ticket = ++zone.issued;
            return ERROR_SUCCESS;
        });
        if (result != ERROR_SUCCESS)
            why = h.error();
        return result;
    });
    if (code != ERROR_SUCCESS) {
        if (!ran)
            why = hive_code_text(ctx.dir, code);
        return code;
    }
    kernel_lock_held held(zone.lock);
    if (later(ticket, zone.*field)) {
        apply(zone);
        zone.*field = ticket;
    }
    return ERROR_SUCCESS;
}

} // namespace

uint32_t kernel_time_zone_read(const kernel_context& ctx, TIME_ZONE_INFORMATION& out) {
    if (!ctx.booted || !load(ctx))
        return TIME_ZONE_ID_UNKNOWN;
    time_zone_state& zone = kernel_misc_of(ctx.seg).zone;
    kernel_lock_held held(zone.lock);
    out = zone.info;
    return zone.daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

bool kernel_time_zone_write(const kernel_context& ctx, const TIME_ZONE_INFORMATION& in) {
    if (!ctx.booted || !load(ctx))
        return false;
    const TIME_ZONE_INFORMATION info = in; // the caller's record may change meanwhile
    std::string why;
    const uint32_t code = write_value(
        ctx, kTimeZoneInformation, binary_of(info), &time_zone_state::info_ticket,
        [&](time_zone_state& zone) { zone.info = info; }, why);
    if (code != ERROR_SUCCESS) {
        kernel_write_failed(ctx, "kernel", "time zone not stored: " + why);
        return false;
    }
    kernel_misc_of(ctx.seg).marks.zone_writes.fetch_add(1, std::memory_order_release);
    ctx.log("kernel", "time zone set: bias " + std::to_string(info.bias) + " min");
    return true;
}

void kernel_daylight_set(const kernel_context& ctx, bool in_effect) {
    if (!ctx.booted || !load(ctx))
        return;
    const uint32_t state = in_effect ? 1 : 0;
    const auto apply = [&](time_zone_state& zone) { zone.daylight = state; };
    std::string why;
    const uint32_t code = write_value(ctx, kTimeZoneDaylight, dword_of(state),
                                      &time_zone_state::daylight_ticket, apply, why);
    if (code == ERROR_FILE_NOT_FOUND) { // no hive yet: nothing there to disagree with
        time_zone_state& zone = kernel_misc_of(ctx.seg).zone;
        kernel_lock_held held(zone.lock);
        apply(zone);
    } else if (code != ERROR_SUCCESS) {
        kernel_write_failed(ctx, "kernel", "daylight state not stored: " + why);
        return;
    }
    ctx.log("kernel", in_effect ? "daylight saving in effect" : "daylight saving not in effect");
}

} // namespace zel
