/*
 * Writes messages as text and reads them back: a line is split into words, each number is parsed,
 * and a user time must also lie within the stamp bounds before the message is filled in.
 */
#include "modem_protocol.h"

#include "input_bounds.h"
#include "number_text.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace zel {

namespace {

// "WORD A [B]" with exactly the number of arguments asked for.
bool split(const std::string& text, const char* word, std::string* args, int count) {
    std::istringstream in(text);
    std::string w;
    if (!(in >> w) || w != word)
        return false;
    for (int i = 0; i < count; ++i)
        if (!(in >> args[i]))
            return false;
    // Another word here means too many arguments: "bases 1 0x2 3" is refused.
    return !(in >> w);
}

} // namespace

std::string bases_message(uint32_t tick, uint64_t stamp) {
    char buf[64];
    snprintf(buf, sizeof buf, "bases %u 0x%016" PRIx64, tick, stamp);
    return buf;
}

// A bad stamp can leave tick already overwritten, so use neither output after false.
bool parse_bases_message(const std::string& text, uint32_t& tick, uint64_t& stamp) {
    std::string args[2], why;
    return split(text, "bases", args, 2) && parse_u32(args[0], tick, why) &&
           parse_u64(args[1], stamp, why);
}

std::string user_time_message(uint64_t stamp) {
    char buf[48];
    snprintf(buf, sizeof buf, "user-time 0x%016" PRIx64, stamp);
    return buf;
}

bool parse_modem_message(const std::string& text, modem_message& message, std::string& why) {
    std::string arg;
    // These match the whole text, so "request " with a trailing space falls through and ends as an
    // unknown message.
    if (text == "register" || text == "request") {
        message = {text == "register" ? modem_message::kind::registration
                                      : modem_message::kind::request};
        return true;
    }
    uint64_t stamp;
    if (!split(text, "user-time", &arg, 1)) {
        why = "unknown message";
        return false;
    }
    if (!parse_u64(arg, stamp, why) || !user_stamp_check(stamp, why))
        return false;
    message = {modem_message::kind::user_time, stamp};
    return true;
}

} // namespace zel
