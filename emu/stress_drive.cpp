#include "stress.h"

#include "handset_control.h"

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
    unsigned char r[36] = {36, 0, 0, 0, 2, 0, 0, 0};
    const uint32_t m = static_cast<uint32_t>(minutes);
    for (int i = 0; i < 4; ++i)
        r[12 + i] = static_cast<unsigned char>(m >> (8 * i));
    std::string hex;
    char b[3];
    for (unsigned char c : r) {
        snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    return hex;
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
