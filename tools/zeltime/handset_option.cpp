// --handset DIR: which handset a command is about, accepted by every
// command that works on one, before or after the command's name.
#include "command.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/printable_text.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace zeltime {

namespace {

// The commands that work on no handset named by the user: the calendar
// calls, stress (which boots one of its own), help and complete.
const std::set<std::string> kHandsetFree = {"jul",           "secs", "stress",
                                            "stress-reader", "help", "complete"};

constexpr const char* kHandsetHelp =
    "handset directory (default: $ZEL_HANDSET, else $XDG_STATE_HOME/zel-time/handset, else "
    "~/.local/state/zel-time/handset)";

constexpr const char* kEmptyHandset =
    "an empty directory names no handset; leave --handset out for the default";

void add_to(CLI::App& command, context& ctx) {
    command.add_option("--handset", ctx.handset_option, kHandsetHelp)
        ->envname(zel::kHandsetEnv)
        ->type_name("DIR")
        ->check([](const std::string& dir) { return dir.empty() ? kEmptyHandset : ""; });
    for (CLI::App* sub : command.get_subcommands({}))
        if (!kHandsetFree.count(sub->get_name()))
            add_to(*sub, ctx);
}

} // namespace

std::string context::dir() const {
    if (!handset_option.empty())
        return handset_option;
    // An empty ZEL_HANDSET (the parser takes no empty value from it) is a
    // mistake, never a wish for the default.
    if (const char* env = std::getenv(zel::kHandsetEnv); env && !*env)
        fail(std::string(zel::kHandsetEnv) +
                 " is set but empty; unset it for the default handset, or name a directory",
             failure_kind::argument);
    return zel::handset_dir_default();
}

zel::dir_handle context::open() const {
    return zel::handset_dir_open(dir());
}

std::string context::handset_words() const {
    if (handset_option.empty())
        return {};
    const bool plain =
        handset_option.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+,=:@") ==
        std::string::npos;
    if (plain)
        return "--handset " + handset_option + " ";
    std::string quoted = "'";
    for (char c : handset_option)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // A control byte is shown escaped, never sent to the terminal.
    return "--handset " + zel::printable_text(quoted + "'") + " ";
}

namespace {

// The directory a --handset among `argv` names (the last one, up to a
// "--"); null when none does.
const char* handset_named(int argc, char** argv) {
    const char* dir = nullptr;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--handset") == 0 && i + 1 < argc)
            dir = argv[i + 1];
        else if (std::strncmp(argv[i], "--handset=", 10) == 0)
            dir = argv[i] + 10;
    }
    return dir;
}

// The library attaches to its handset when it is loaded, by ZEL_HANDSET,
// before main runs: its objects are linked into this program, and its
// process attach is a constructor of default priority. This one runs ahead
// of it and sets ZEL_HANDSET to the directory a --handset names, so that
// the library in this process serves the handset the command is about. An
// empty one is left for the parser to refuse.
__attribute__((constructor(101))) void name_handset_for_library(int argc, char** argv, char**) {
    const char* dir = handset_named(argc, argv);
    if (dir && *dir)
        setenv(zel::kHandsetEnv, dir, 1);
}

} // namespace

void attach_library_to(int argc, char** argv) {
    const char* dir = handset_named(argc, argv);
    if (dir && !*dir) // the parser would take the next word for the directory
        fail(std::string("--handset: ") + kEmptyHandset, failure_kind::argument);
}

void add_handset_options(CLI::App& app, context& ctx) {
    add_to(app, ctx);
}

} // namespace zeltime
