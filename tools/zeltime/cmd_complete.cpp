// complete -- [WORD...]: what may follow the words typed so far, a word a line,
// for the shell's completion (tools/zeltime/zeltime.bash): the commands and
// options of the command those words reached. Nothing when the last word is
// an option that takes a value, so that the shell offers file names.
#include "command.h"

#include "command_words.h"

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

void complete(const CLI::App& app, const std::vector<std::string>& words) {
    const CLI::App* command = &app;
    bool value_next = false;
    for (const std::string& word : words) {
        if (value_next) {
            value_next = false;
            continue;
        }
        value_next = takes_next_word(*command, word);
        if (const CLI::App* sub = word[0] != '-' ? named_command(*command, word) : nullptr)
            command = sub;
    }
    if (value_next)
        return;
    for (const std::string& name : command_names(*command))
        std::printf("%s\n", name.c_str());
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
