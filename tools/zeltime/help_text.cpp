// What the help says beyond each option: the exit codes, and examples for
// the commands people need them for. The man pages are made from this help.
#include "command.h"

namespace zeltime {

namespace {

// Statuses 1 and 2 repeat kExitFailure and kExitUsage of command.h in words; a change there has to
// be made here too.
constexpr const char* kRootFooter = R"(Exit status:
  0  done
  1  failed: no handset runs there, a file named is missing, refused or unwritable,
     or the handset, its registry or the host refused
  2  usage error: an unknown command or option, a missing or malformed argument

Examples:
  zeltime boot                      boot the default handset with a live clock
  zeltime --handset /tmp/h status   whether the handset in /tmp/h runs
  zeltime help clock                the clock commands
)";

struct examples {
    const char* command;
    const char* text;
};

// Each name must be a command directly under the root, since add_help_texts looks it up there. The
// count 4294967040 is 2^32 - 256, so advancing 512 ticks from it crosses the wrap and ends at 256.
const examples kExamples[] = {
    {"boot", R"(Examples:
  zeltime boot --manual-clock --count 4294967040
                    a clock that moves only when told, 256 ticks before it wraps
  zeltime boot --modem-delay-ms 2000
                    a modem that answers the start-up's handshake after 2 s
)"},
    {"clock", R"(Examples:
  zeltime clock advance 512         over the wrap, on a handset booted with
                                    --count 4294967040 (a set down makes the
                                    time of day jump 36 h ahead)
  zeltime clock advance 32768       one second later (a manual clock)
)"},
    {"reg", R"(Examples:
  zeltime reg list 'HKCU\ControlPanel\Time'
  zeltime reg set 'HKCU\ControlPanel\Time' UseGsmNetworkTime 1
)"},
    {"nitz", R"(Examples:
  zeltime nitz --time "2026-12-23 11:49:37" --tz-offset 60
                    network time, and a zone an hour east of UTC
  zeltime nitz --tz-offset 120 --dst-offset 60
                    a zone two hours east, daylight saving included
  zeltime nitz --time "2030-01-01 00:00:00" --wait
                    returns once the time service has applied it
)"},
    {"stress", R"(Examples:
  zeltime stress --seconds 3        the short run CI makes
  zeltime stress --seconds 60 --processes 4 --threads 4
)"},
};

// Positionals show their name alone (N, KEY, DATE), commands are called
// commands.
void tidy(CLI::App& command) {
    for (CLI::Option* o : command.get_options())
        if (o->get_positional())
            o->type_name("");
    // The walk covers commands at every depth, so nested ones such as those of clock get the same
    // treatment.
    for (CLI::App* sub : command.get_subcommands({})) {
        // Only a group with exactly this name is renamed. A command placed in another group stays
        // there, and one with an empty group stays hidden.
        if (sub->get_group() == "Subcommands")
            sub->group("Commands");
        tidy(*sub);
    }
}

} // namespace

// This has to run after the commands are registered: get_subcommand throws for a name it does not
// find, and tidy reaches only what is in the tree by now.
void add_help_texts(CLI::App& app) {
    // CLI11 subcommands take over their parent's formatter when they are created, so these labels
    // also apply to the help of the commands below the root.
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("SUBCOMMANDS", "COMMANDS");
    app.footer(kRootFooter);
    for (const examples& e : kExamples)
        app.get_subcommand(e.command)->footer(e.text);
    tidy(app);
}

} // namespace zeltime
