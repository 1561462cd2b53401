/*
 * Builds the shared memory name from the effective user and the boot id, and takes the id back out
 * of a name.
 */
#include "handset_shm_name.h"

#include <cinttypes>
#include <cstdio>
#include <unistd.h>

namespace zel {

namespace {

std::string prefix() {
    return "/zel-time." + std::to_string(geteuid()) + ".";
}

} // namespace

std::string handset_shm_name(uint64_t boot_id) {
    char id[20];
    std::snprintf(id, sizeof id, "%016" PRIx64, boot_id);
    return prefix() + id;
}

bool handset_shm_name_parse(const std::string& name, uint64_t& boot_id) {
    const std::string p = prefix();
    constexpr size_t kIdDigits = 16;
    // With the length exact and only lower-case digits taken, 16 digits of 4 bits fill the id
    // without overflow; boot_id is left alone on failure.
    if (name.size() != p.size() + kIdDigits || name.compare(0, p.size(), p) != 0)
        return false;
    uint64_t id = 0;
    for (size_t i = p.size(); i < name.size(); ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        id = id << 4 | static_cast<uint64_t>(digit);
    }
    boot_id = id;
    return true;
}

} // namespace zel
