// complete -- [WORD...]: what may follow the words typed so far, a word a line,
// for the shell's completion (tools/zeltime/zeltime.bash): the values the
// next word may take (a tick unit after --unit, a registry root where a
// key goes, an event's name, the commands after help), then the commands
// and options of the command those words reached. Nothing when the next
// word is the value of an option of no known set (a directory, a number),
// and ":files" before the options where it is an argument of none (a
// file), so that the shell offers file names.
#include "command.h"

#include "command_words.h"
#include "platform/time_events.h"
#include "tools/drive/tick_unit_names.h"

#include <cstdio>
#include <memory>

namespace zeltime {

namespace {

// Whether `word` is an option of `command` (or "--name=value") that takes
// a value in the next word.
bool takes_next_word(const CLI::App& command, const std::string& word) {
    if (word.size() < 2 || word[0] != '-' || word.find('=') != std::string::npos)
        return false;
    const CLI::Option* o = command.get_option_no_throw(word);
    return o && o->get_type_size() != 0;
}

void print_all(const std::vector<std::string>& words) {
    for (const std::string& w : words)
        std::printf("%s\n", w.c_str());
}

// The values of an option's next word, where they are a set.
std::vector<std::string> option_values(const std::string& option) {
    if (option == "--unit")
        return zel::drive::tick_unit_names();
    return {};
}

// The values of the positional argument `index` of `command`.
std::vector<std::string> argument_values(const CLI::App& command, size_t index) {
    const std::string path = command_path(command);
    if (path == "zeltime event" && index == 0)
        return {TIME_EVENT_NAME_SET_USER_TIME, TIME_EVENT_NAME_REGISTRY_UPDATED,
                TIME_EVENT_NAME_REGISTRY_FLUSH};
    // The first argument of every registry command is a key, below a root.
    if (command.get_parent() && command_path(*command.get_parent()) == "zeltime reg" &&
        index == 0 && command.get_name() != "import")
        return {"HKEY_LOCAL_MACHINE\\", "HKEY_CURRENT_USER\\", "HKLM\\", "HKCU\\"};
    return {};
}

// Whether `command` takes another argument after `given` of them.
bool takes_argument(const CLI::App& command, size_t given) {
    size_t positionals = 0;
    for (const CLI::Option* o : command.get_options()) {
        if (!o->get_positional())
            continue;
        if (o->get_items_expected_max() > 1)
            return true; // a list takes any number
        ++positionals;
    }
    return given < positionals;
}

void complete(const CLI::App& app, const std::vector<std::string>& words) {
    const CLI::App* command = &app;
    const CLI::App* helped = nullptr; // after `help`: the command its words reach
    std::string value_of;             // the option whose value comes next
    size_t arguments = 0;             // of the command reached
    for (const std::string& word : words) {
        if (!value_of.empty()) {
            value_of.clear();
            continue;
        }
        if (takes_next_word(*command, word)) {
            value_of = word;
            continue;
        }
        if (word.empty() || word[0] == '-')
            continue;
        if (helped) {
            if (const CLI::App* sub = named_command(*helped, word))
                helped = sub;
        } else if (const CLI::App* sub = named_command(*command, word)) {
            command = sub;
            arguments = 0;
            if (command->get_name() == "help" && command->get_parent() == &app)
                helped = &app;
        } else {
            ++arguments;
        }
    }
    if (!value_of.empty()) {
        print_all(option_values(value_of));
        return;
    }
    if (helped) {
        print_all(command_names(*helped));
        return;
    }
    const std::vector<std::string> values = argument_values(*command, arguments);
    print_all(values);
    print_all(command_names(*command));
    if (values.empty() && takes_argument(*command, arguments))
        std::printf(":files\n");
    for (const CLI::Option* o : command->get_options())
        for (const std::string& name : o->get_lnames())
            std::printf("--%s\n", name.c_str());
}

} // namespace

void add_complete_command(CLI::App& app) {
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* c =
        app.add_subcommand("complete", "what may follow WORDS, for the shell's completion");
    c->group(""); // not for people: the completion script runs it
    // The script passes the words after "--", so that options among them
    // are read as words.
    c->add_option("WORDS", *words);
    c->callback([&app, words] { complete(app, *words); });
}

} // namespace zeltime
