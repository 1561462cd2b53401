/*
 * Turns a board_start into command-line arguments and back, both driven by one table. Writing
 * walks the table in order and asks each entry for its value, while reading looks up each argument
 * by name and lets the entry store what follows. The two directions agree only while an entry's
 * reader and writer use the same field and the writer leaves out exactly the default. A new option
 * needs one table entry and no change to the loops.
 */
#include "board_args.h"

#include "emu/plumbing/number_text.h"

#include <optional>

namespace zel {

namespace {

// One option of the board's command line: how it reads into the start and
// how it is written from one. A flag's `read` gets an empty value; `write`
// gives nothing when the start holds the default, and for a flag an empty
// value when the flag is to be given.
struct board_arg {
    // Matched whole, dashes included; "--count=5" is not recognised, the value must be the next
    // argument.
    const char* name;
    bool takes_value;
    // Returns false with the reason in `why` when the value does not read; an entry that cannot
    // fail leaves `why` alone.
    bool (*read)(board_start& s, const std::string& value, std::string& why);
    std::optional<std::string> (*write)(const board_start& s);
};

using text = std::optional<std::string>;

// A flag given when `on`.
text flag(bool on) {
    // An empty text still counts as present, which is how a flag differs from nullopt, "leave it
    // out".
    return on ? text("") : std::nullopt;
}

// A number given when it is not 0.
text number(uint32_t n) {
    // Leaving out 0 loses nothing, because the fields written this way are 0 in a fresh
    // board_start.
    return n ? text(std::to_string(n)) : std::nullopt;
}

text words(const std::string& s) {
    // An empty string is the default for these fields, so it is left out and reads back the same.
    return s.empty() ? std::nullopt : text(s);
}

bool u32_into(uint32_t& n, const std::string& value, std::string& why) {
    return parse_u32(value, n, why);
}

const board_arg kBoardArgs[] = {
    {"--handset", true,
     [](board_start& s, const std::string& v, std::string&) {
         s.options.dir = v;
         return true;
     },
     [](const board_start& s) { return text(s.options.dir); }},
    {"--manual-clock", false,
     [](board_start& s, const std::string&, std::string&) {
         s.options.mode = clock_mode::manual;
         return true;
     },
     [](const board_start& s) { return flag(s.options.mode == clock_mode::manual); }},
    {"--clock-disabled", false,
     [](board_start& s, const std::string&, std::string&) {
         // The field is true by default and the flag turns it off, so the writer tests the
         // negation; --modules-installed works the same way.
         s.options.clock_enabled = false;
         return true;
     },
     [](const board_start& s) { return flag(!s.options.clock_enabled); }},
    {"--count", true,
     [](board_start& s, const std::string& v, std::string& why) {
         return u32_into(s.options.initial_count, v, why);
     },
     [](const board_start& s) { return number(s.options.initial_count); }},
    {"--clock-update-us", true,
     [](board_start& s, const std::string& v, std::string& why) {
         return u32_into(s.options.update_period_us, v, why);
     },
     [](const board_start& s) { return number(s.options.update_period_us); }},
    {"--modem-delay-ms", true,
     [](board_start& s, const std::string& v, std::string& why) {
         return u32_into(s.options.modem.sync_delay_ms, v, why);
     },
     [](const board_start& s) { return number(s.options.modem.sync_delay_ms); }},
    {"--modem-silent", false,
     [](board_start& s, const std::string&, std::string&) {
         s.options.modem.silent = true;
         return true;
     },
     [](const board_start& s) { return flag(s.options.modem.silent); }},
    {"--modem-state-clear", false,
     [](board_start& s, const std::string&, std::string&) {
         s.options.modem.state_clear = true;
         return true;
     },
     [](const board_start& s) { return flag(s.options.modem.state_clear); }},
    {"--library-source", true,
     [](board_start& s, const std::string& v, std::string&) {
         s.options.library_source = v;
         return true;
     },
     [](const board_start& s) { return words(s.options.library_source); }},
    {"--modules-installed", false,
     [](board_start& s, const std::string&, std::string&) {
         s.options.install_modules = false;
         return true;
     },
     [](const board_start& s) { return flag(!s.options.install_modules); }},
    {"--clock-server", true,
     [](board_start& s, const std::string& v, std::string&) {
         s.options.clock_server = v;
         return true;
     },
     [](const board_start& s) { return words(s.options.clock_server); }},
    {"--ready-fd", true,
     [](board_start& s, const std::string& v, std::string& why) {
         // Read into an unsigned temporary because parse_u32 needs one, while ready_fd is signed
         // so that -1 can mean no pipe.
         uint32_t fd = 0;
         if (!parse_u32(v, fd, why))
             return false;
         s.ready_fd = static_cast<int>(fd);
         return true;
     },
     [](const board_start& s) {
         // Descriptor 0 is a real value here, so the test is for a negative number and not
         // number(), which would drop it.
         return s.ready_fd >= 0 ? text(std::to_string(s.ready_fd)) : std::nullopt;
     }},
};

const board_arg* arg_named(const std::string& name) {
    for (const board_arg& a : kBoardArgs)
        if (name == a.name)
            return &a;
    return nullptr;
}

} // namespace

std::vector<std::string> board_args_write(const board_start& start) {
    std::vector<std::string> args;
    for (const board_arg& a : kBoardArgs) {
        // A start with count 5 and a manual clock gives --handset DIR --manual-clock --count 5:
        // the flag's empty value only says "present" and is not pushed.
        const text value = a.write(start);
        if (!value)
            continue;
        args.push_back(a.name);
        if (a.takes_value)
            args.push_back(*value);
    }
    return args;
}

bool board_args_read(const std::vector<std::string>& args, board_start& start, std::string& why) {
    // Filled apart from the caller's `start`, which therefore stays as it was when any argument is
    // refused.
    board_start s;
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound before the index moves on to the value, so the message below names the option and
        // not its value.
        const std::string& name = args[i];
        const board_arg* a = arg_named(name);
        std::string error;
        // Checks that a value exists before ++i reads it. With "--count" as the last argument,
        // taken is false and the message carries no further reason.
        bool taken = a && (!a->takes_value || i + 1 < args.size());
        if (taken)
            taken = a->read(s, a->takes_value ? args[++i] : std::string(), error);
        if (!taken) {
            why = "bad argument \"" + name + "\" " + error;
            return false;
        }
    }
    // Also refuses an explicitly empty directory, as in --handset "".
    if (s.options.dir.empty()) {
        why = "--handset DIR is required";
        return false;
    }
    start = s;
    return true;
}

} // namespace zel
