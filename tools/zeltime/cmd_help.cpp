// help [COMMAND...]: the help of zeltime or of one of its commands, the same
// text as --help prints.
#include "command.h"

#include "command_words.h"

#include <cstdio>
#include <memory>

namespace zeltime {

// With no words the loop does not run, and the help printed is that of zeltime itself.
void add_help_command(CLI::App& app) {
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* h = app.add_subcommand("help", "the help of zeltime, or of one command");
    h->add_option("COMMAND", *words, "a command, and a command of it: zeltime help clock set");
    h->callback([&app, words] {
        const CLI::App* command = &app;
        // Each word is looked up among the commands of the one before: "clock set" goes from the
        // app to clock, then to set.
        for (const std::string& word : *words) {
            const CLI::App* sub = named_command(*command, word);
            // A command without commands of its own gets its own message, as in "help halt now",
            // since there are no names to compare the word with.
            if (!sub && command_names(*command).empty())
                fail("'" + command_path(*command) + "' has no commands", failure_kind::argument);
            if (!sub)
                fail(unknown_command_message(*command, word), failure_kind::argument);
            command = sub;
        }
        // The full path is passed as the name, so the usage line shows how the command is typed,
        // not just its last word.
        std::fputs(command->get_formatter()
                       ->make_help(command, command_path(*command), CLI::AppFormatMode::Normal)
                       .c_str(),
                   stdout);
    });
}

} // namespace zeltime
