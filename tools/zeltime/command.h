// zeltime: one binary, subcommands. Each cmd_*.cpp adds one family of
// subcommands to the app; main.cpp calls every add_* below.
//
// Conventions: a command that reads something prints a record, as
// "key: value" text or with --json as JSON (record_output.h), or one value
// bare (decimal; stamps as 0x-hex); errors are one line on stderr,
// "zeltime: ...", and bad input changes nothing. A failure thrown by fail()
// (failure.h, here or in the handset operations of tools/drive/) ends the
// command: exit 2 for a usage error (failure_kind::argument, and the
// parser's own: an unknown word, a missing or malformed argument, found
// before anything is done), 1 for any other. Outside text echoed in a
// message goes through zel::printable_text.
#ifndef ZEL_TOOLS_ZELTIME_COMMAND_H
#define ZEL_TOOLS_ZELTIME_COMMAND_H

#include "tools/drive/failure.h"
#include "tools/drive/handset_access.h"

#include <CLI/CLI.hpp>

#include <string>

namespace zeltime {
using namespace zel::drive;

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct context {
    std::string handset_option; // --handset, else $ZEL_HANDSET; may be empty
    // The handset directory the command is about; refuses an empty
    // ZEL_HANDSET (argument).
    std::string dir() const;
    // That directory opened (handset_dir_open), once for the command: every
    // step of the command is passed this handle, never the path again. An
    // empty handle when it cannot be; the step that needs a running handset
    // says why (require_running).
    zel::dir_handle open() const;
    // "--handset DIR " (DIR quoted for a shell where it needs it) when the
    // user named the handset, else "": what a printed command needs after
    // "zeltime " to be about the same handset when pasted.
    std::string handset_words() const;
};

// The library in this process attaches to the directory a --handset in
// argv names, set as ZEL_HANDSET before it loads (handset_option.cpp); this
// refuses an empty one.
void attach_library_to(int argc, char** argv);
// --handset DIR on zeltime and on every command that works on a handset.
void add_handset_options(CLI::App& app, context& ctx);

// This program's file, and its directory, where the handset's programs
// are too.
std::string program_path();
std::string bin_dir();

// The commands that call the time service library in this process first
// call require_attached (handset_access.h): it ends with an error (naming
// why) unless a handset runs in the directory and the library attached to
// it, not to a handset since halted, nor to its private zero record, which
// it would answer from without a word.

void add_handset_commands(CLI::App& app, context& ctx);  // boot, halt, status
void add_log_command(CLI::App& app, context& ctx);       // log
void add_timeline_command(CLI::App& app, context& ctx);  // timeline
void add_clock_commands(CLI::App& app, context& ctx);    // clock, ticks
void add_calendar_commands(CLI::App& app, context& ctx); // jul, secs
void add_time_commands(CLI::App& app, context& ctx);     // get, now, bases
void add_notice_commands(CLI::App& app, context& ctx);   // notices
void add_nitz_commands(CLI::App& app, context& ctx);     // nitz
void add_stress_commands(CLI::App& app, context& ctx);   // stress
void add_registry_commands(CLI::App& app, context& ctx); // reg
void add_modem_commands(CLI::App& app, context& ctx);    // modem
void add_event_commands(CLI::App& app, context& ctx);    // event, set-time, rtc
void add_help_command(CLI::App& app);                    // help [COMMAND...]
void add_complete_command(CLI::App& app);                // complete -- [WORD...]
// The help's exit codes and examples, once every command is added.
void add_help_texts(CLI::App& app);

} // namespace zeltime

#endif
