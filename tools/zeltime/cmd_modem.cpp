// modem show|offset|push|state: the board's emulated modem, through the
// board channel. `modem push` and `modem offset` send the modem's
// pair to the registered extensions, which install it in their processes;
// `bases` (cmd_time.cpp) installs a pair from this process instead.
#include "command.h"

#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/number_text.h"
#include "record_output.h"
#include "tools/drive/modem_requests.h"

#include <cstdio>
#include <sstream>

namespace zeltime {
using namespace zel::drive;

namespace {

// Printed as it comes: the pair or the state word of an action.
void modem_request(const context& ctx, zel::board_command::kind what) {
    const std::string answer = board_ask(ctx.open(), zel::board_request_text(what));
    if (!answer.empty())
        std::printf("%s\n", answer.c_str());
}

// A word of the answer as a record's value: a signed decimal is a number,
// anything else (0x-hex words and stamps, the time) stays text.
record value_of(const std::string& word) {
    int64_t n;
    std::string why;
    if (word.find_first_not_of("-0123456789") == std::string::npos && zel::parse_i64(word, n, why))
        return n;
    return word;
}

// "event INDEX count C id 0xID data D0 D1 D2 pid P" (emu/modem/modem.h).
record event_record(std::istringstream& words) {
    record e;
    std::string index, count, id, d0, d1, d2, pid, label;
    words >> index >> label >> count >> label >> id >> label >> d0 >> d1 >> d2 >> label >> pid;
    e["index"] = value_of(index);
    e["count"] = value_of(count);
    e["id"] = id;
    e["data"] = record::array({value_of(d0), value_of(d1), value_of(d2)});
    e["pid"] = value_of(pid);
    return e;
}

// The answer to "modem show", a "name value" line each (emu/modem/modem.h), as a
// record: its fields in order, then the events it logged.
record modem_record(const std::string& answer) {
    record r;
    record events = record::array();
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, value;
        words >> name;
        if (name == "event")
            events.push_back(event_record(words));
        else if (words >> value)
            r[name] = value_of(value);
    }
    r["events"] = events;
    return r;
}

} // namespace

void add_modem_commands(CLI::App& app, context& ctx) {
    CLI::App* m = app.add_subcommand("modem", "the emulated modem: its time, state and base pairs");
    m->require_subcommand(1);

    auto json = std::make_shared<bool>(false);
    CLI::App* show = m->add_subcommand("show", "its time and offset, state entries 0 and 1, the "
                                               "sync word, and the events logged through the "
                                               "driver library");
    add_json_flag(*show, *json);
    show->callback([&ctx, json] {
        print_record(modem_record(board_ask(ctx.open(), zel::board_request_text(
                                                            zel::board_command::kind::modem_show))),
                     *json);
    });

    auto ms = std::make_shared<std::string>();
    CLI::App* o = m->add_subcommand(
        "offset", "set its offset from boot UTC in ms (signed) and send the new pair; prints it");
    o->add_option("MS", *ms, "milliseconds, e.g. 5000 or -250")
        ->required()
        ->allow_extra_args(false);
    o->callback([&ctx, ms] { std::printf("%s\n", modem_offset_set(ctx.open(), *ms).c_str()); });

    m->add_subcommand("push", "send its pair to the registered extensions now; prints TICK STAMP")
        ->callback([&ctx] { modem_request(ctx, zel::board_command::kind::modem_push); });

    struct state_args {
        std::string op, entry, bits;
    };
    auto s = std::make_shared<state_args>();
    CLI::App* st =
        m->add_subcommand("state", "set or clear bits of a state entry; prints the word");
    st->add_option("OP", s->op, "set or clear")->required()->check(CLI::IsMember({"set", "clear"}));
    st->add_option("ENTRY", s->entry, "state entry, 0 to 7")->required();
    st->add_option("BITS", s->bits, "bits (decimal or 0x-hex)")->required();
    st->callback([&ctx, s] {
        std::printf("%s\n", modem_state_change(ctx.open(), s->op, s->entry, s->bits).c_str());
    });
}

} // namespace zeltime
