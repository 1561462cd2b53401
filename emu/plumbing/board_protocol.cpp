#include "board_protocol.h"

#include "handset_dir.h"
#include "input_bounds.h"
#include "local_channel.h"
#include "number_text.h"
#include "radio_protocol.h"

#include <sstream>
#include <vector>

namespace zel {

namespace {

using kind = board_command::kind;

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool refuse(std::string& why, const char* text) {
    why = text;
    return false;
}

bool clock_command(const std::vector<std::string>& w, board_command& c, std::string& why) {
    if (w.size() == 2 && (w[1] == "enable" || w[1] == "disable")) {
        c.what = w[1] == "enable" ? kind::clock_enable : kind::clock_disable;
        return true;
    }
    if (w.size() != 3 || (w[1] != "set" && w[1] != "advance"))
        return refuse(why, "unknown clock request");
    c.what = w[1] == "set" ? kind::clock_set : kind::clock_advance;
    return parse_u32(w[2], c.count, why);
}

bool modem_command(const std::vector<std::string>& w, board_command& c, std::string& why) {
    if (w.size() == 2 && (w[1] == "show" || w[1] == "push")) {
        c.what = w[1] == "show" ? kind::modem_show : kind::modem_push;
        return true;
    }
    if (w.size() == 3 && w[1] == "offset") {
        c.what = kind::modem_offset;
        return parse_i64(w[2], c.offset_ms, why) && modem_offset_check(c.offset_ms, w[2], why);
    }
    if (w.size() >= 2 && w[1] == "state") {
        if (w.size() != 5 || (w[2] != "set" && w[2] != "clear"))
            return refuse(why, "say modem state set|clear ENTRY BITS");
        c.what = w[2] == "set" ? kind::modem_state_set : kind::modem_state_clear;
        return parse_u32(w[3], c.entry, why) && parse_u32(w[4], c.bits, why) &&
               state_entry_check(c.entry, why);
    }
    return refuse(why, "unknown modem request");
}

} // namespace

bool parse_board_command(const std::string& request, board_command& command, std::string& why) {
    const std::vector<std::string> w = words_of(request);
    board_command c;
    bool ok = false;
    if (w.empty())
        ok = refuse(why, "empty request");
    else if (w[0] == "ping")
        ok = w.size() == 1 || refuse(why, "ping takes nothing");
    else if (w[0] == "clock")
        ok = clock_command(w, c, why);
    else if (w[0] == "nitz") {
        c.what = kind::nitz;
        ok = w.size() == 2 ? parse_nitz_hex(w[1], c.record, why)
                           : refuse(why, "a network time record is 36 bytes of hex");
    } else if (w[0] == "radio") {
        c.what = kind::radio_registrations;
        ok = (w.size() == 2 && w[1] == "registrations") || refuse(why, "unknown radio request");
    } else if (w[0] == "modem")
        ok = modem_command(w, c, why);
    else
        ok = refuse(why, "unknown request");
    if (ok)
        command = c;
    return ok;
}

std::string board_request_text(const board_command& c) {
    switch (c.what) {
    case kind::ping:
        return "ping";
    case kind::clock_enable:
        return "clock enable";
    case kind::clock_disable:
        return "clock disable";
    case kind::clock_set:
        return "clock set " + std::to_string(c.count);
    case kind::clock_advance:
        return "clock advance " + std::to_string(c.count);
    case kind::nitz:
        return "nitz " + nitz_hex(c.record);
    case kind::radio_registrations:
        return "radio registrations";
    case kind::modem_show:
        return "modem show";
    case kind::modem_push:
        return "modem push";
    case kind::modem_offset:
        return "modem offset " + std::to_string(c.offset_ms);
    case kind::modem_state_set:
    case kind::modem_state_clear:
        return std::string("modem state ") + (c.what == kind::modem_state_set ? "set " : "clear ") +
               std::to_string(c.entry) + " " + std::to_string(c.bits);
    }
    return {};
}

std::string board_request_text(kind what) {
    board_command c;
    c.what = what;
    return board_request_text(c);
}

std::string clock_set_request(uint32_t count) {
    board_command c;
    c.what = kind::clock_set;
    c.count = count;
    return board_request_text(c);
}

std::string clock_advance_request(uint32_t ticks) {
    board_command c;
    c.what = kind::clock_advance;
    c.count = ticks;
    return board_request_text(c);
}

std::string nitz_request(const ril_nitz_record& record) {
    board_command c;
    c.what = kind::nitz;
    c.record = record;
    return board_request_text(c);
}

std::string modem_offset_request(int64_t offset_ms) {
    board_command c;
    c.what = kind::modem_offset;
    c.offset_ms = offset_ms;
    return board_request_text(c);
}

std::string modem_state_request(bool set, uint32_t entry, uint32_t bits) {
    board_command c;
    c.what = set ? kind::modem_state_set : kind::modem_state_clear;
    c.entry = entry;
    c.bits = bits;
    return board_request_text(c);
}

bool board_request(const dir_handle& dir, const std::string& request, std::string& answer,
                   std::string& error) {
    if (!channel_request(dir, kBoardSocket, request, answer, error))
        return false;
    if (answer.rfind("ok", 0) == 0) {
        answer = answer.size() > 3 ? answer.substr(3) : "";
        return true;
    }
    error = answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer;
    return false;
}

bool board_request(const std::string& dir, const std::string& request, std::string& answer,
                   std::string& error) {
    return board_request(handset_dir_open(dir), request, answer, error);
}

} // namespace zel
