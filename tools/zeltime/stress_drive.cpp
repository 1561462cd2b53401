#include "stress.h"

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/board_protocol.h"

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
ril_nitz_record nitz_zone_record(int32_t minutes) {
    ril_nitz_record r{};
    r.size = sizeof r;
    r.valid = RIL_NITZ_TIME_ZONE;
    r.time_zone_offset = minutes;
    return r;
}

} // namespace

bool stress_drive(const std::string& dir, uint32_t seconds, std::string& error) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (uint32_t round = 0; std::chrono::steady_clock::now() < end; ++round) {
        const int64_t offset = (round % 2 ? 1 : -1) * kStressOffsetMs;
        const std::string step[] = {
            modem_offset_request(offset),
            clock_advance_request(32768),
            board_request_text(board_command::kind::modem_push),
            // A whole re-base period: the re-base task moves the base.
            clock_advance_request(round % 8 == 7 ? 4293918720u : 100u),
            nitz_request(nitz_zone_record(static_cast<int32_t>(round % 4) * 15)),
        };
        for (const std::string& s : step)
            if (!ask(dir, s, error))
                return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace zel
