#include "stress.h"

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/radio_protocol.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace zel {

namespace {

bool ask(const std::string& dir, const std::string& request, std::string& error) {
    std::string answer, why;
    if (board_request(dir, request, answer, why))
        return true;
    error = request + ": " + why;
    return false;
}

// A network time record with only the time-zone offset (the clock is left
// to the offsets, which bound the set-backs).
std::string nitz_zone_record(int32_t minutes) {
    ril_nitz_record r{};
    r.size = sizeof r;
    r.valid = RIL_NITZ_TIME_ZONE;
    r.time_zone_offset = minutes;
    return nitz_hex(r);
}

} // namespace

bool stress_drive(const std::string& dir, uint32_t seconds, std::string& error) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (uint32_t round = 0; std::chrono::steady_clock::now() < end; ++round) {
        const int64_t offset = (round % 2 ? 1 : -1) * kStressOffsetMs;
        const std::string step[] = {
            "modem offset " + std::to_string(offset),
            "clock advance 32768",
            "modem push",
            // A whole re-base period: the re-base task moves the base.
            round % 8 == 7 ? "clock advance 4293918720" : "clock advance 100",
            "nitz " + nitz_zone_record(static_cast<int32_t>(round % 4) * 15),
        };
        for (const std::string& s : step)
            if (!ask(dir, s, error))
                return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace zel
