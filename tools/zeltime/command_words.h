// The words that name zeltime's commands, and what is said when a word
// names none: the nearest commands as a suggestion, or where to look.
#ifndef ZEL_TOOLS_ZELTIME_COMMAND_WORDS_H
#define ZEL_TOOLS_ZELTIME_COMMAND_WORDS_H

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace zeltime {

// The commands a person may give after `parent`, in the order of its help.
std::vector<std::string> command_names(const CLI::App& parent);

// The command of `parent` that `word` names, among those; nullptr when none.
const CLI::App* named_command(const CLI::App& parent, const std::string& word);

// The command as typed: "zeltime", "zeltime clock", "zeltime clock set".
std::string command_path(const CLI::App& command);

// The names nearest to `word` by edits (a letter added, dropped, changed,
// or two neighbours swapped; case ignored), when they are at most two edits
// away and fewer than the word has letters; empty when none is that near.
std::vector<std::string> nearest_words(const std::string& word,
                                       const std::vector<std::string>& names);

// "'stauts' is not a zeltime command; did you mean 'status'?"; with no name
// near, where the commands are listed instead.
std::string unknown_command_message(const CLI::App& parent, const std::string& word);

// The options `command` takes, "--count" and "-n" alike.
std::vector<std::string> option_names(const CLI::App& command);

// "unknown option '--manual-clok' of 'zeltime boot'; did you mean
// '--manual-clock'?"; a single letter is matched to the long options that
// begin with it; with none near, where the options are listed.
std::string unknown_option_message(const CLI::App& command, const std::string& word);

// "'zeltime clock' needs a command: show, set, advance, enable or disable";
// for zeltime itself, where they are listed.
std::string missing_command_message(const CLI::App& parent);

} // namespace zeltime

#endif
