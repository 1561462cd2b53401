/*
 * Splits a request into words, picks a handler by the first one and hands the work to the clock,
 * radio or modem of board_parts. The words are checked before a device is called, so a request
 * refused here changes nothing. Those refusals go through refuse(), which also logs them; the
 * modem words its own answers. The clock must be set, while a null radio or modem makes its
 * requests unknown ones.
 */
#include "board_requests.h"

#include "handset_log.h"
#include "modem.h"
#include "radio_source.h"
#include "number_text.h"
#include "sleep_clock_device.h"

#include <sstream>
#include <vector>

namespace zel {

namespace {

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The log gets at most the first 80 bytes of the request; the caller gets only the reason.
std::string refuse(board_parts& board, const std::string& request, const std::string& why) {
    handset_log(board.dir, "board", "refused \"" + request.substr(0, 80) + "\": " + why);
    return "error: " + why;
}

std::string clock_request(board_parts& board, const std::vector<std::string>& w,
                          const std::string& request) {
    if (w.size() == 2 && (w[1] == "enable" || w[1] == "disable")) {
        board.clock->enable(w[1] == "enable");
        // The added "d" makes "enable" read "clock enabled" in the log.
        handset_log(board.dir, "board", "clock " + w[1] + "d");
        return "ok";
    }
    uint32_t n;
    std::string why;
    // Checked before the parse, so that w[2] exists; "clock enable now" ends here too.
    if (w.size() != 3 || (w[1] != "set" && w[1] != "advance"))
        return refuse(board, request, "unknown clock request");
    if (!parse_u32(w[2], n, why))
        return refuse(board, request, why);
    if (w[1] == "set")
        board.clock->set(n);
    else
        board.clock->advance(n);
    handset_log(board.dir, "board", "clock " + w[1] + " " + std::to_string(n));
    return "ok";
}

// "nitz HEX": one network time record, 36 bytes as hex, for the radio
// layer to deliver; the answer is how many registrations it went to.
std::string radio_request(board_parts& board, const std::vector<std::string>& w,
                          const std::string& request) {
    // Two digits a byte: 72 characters, no more and no fewer.
    constexpr size_t kRecordHex = 36 * 2;
    if (w.size() != 2 || w[1].size() != kRecordHex ||
        w[1].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return refuse(board, request, "a network time record is 36 bytes of hex");
    return "ok " + std::to_string(board.radio->deliver(w[1]));
}

} // namespace

std::string board_answer(board_parts& board, const std::string& request) {
    const std::vector<std::string> w = words_of(request);
    // A request of nothing but whitespace has no words, and w[0] below needs one.
    if (w.empty())
        return refuse(board, request, "empty request");
    if (w[0] == "ping")
        return "ok";
    if (w[0] == "clock")
        return clock_request(board, w, request);
    if (w[0] == "nitz" && board.radio)
        return radio_request(board, w, request);
    // How many radio interface layers have registered for network time.
    if (w.size() == 2 && w[0] == "radio" && w[1] == "registrations" && board.radio)
        return "ok " + std::to_string(board.radio->subscriber_count());
    if (w[0] == "modem" && board.modem)
        return board.modem->answer(w);
    return refuse(board, request, "unknown request");
}

} // namespace zel
