/*
 * Builds the messages for a mistyped or missing command or option out of the CLI11 command tree,
 * so the suggestions follow what is registered there. The given word is compared, case ignored,
 * with the candidate names by edit distance: the closest ones become a "did you mean", and when
 * none is close enough the message points to the help. Commands with an empty group are left out
 * of both lookup and suggestions. The tree is only read, no state is kept, and the caller gets
 * strings to print or throw.
 */
#include "command_words.h"

#include "emu/plumbing/printable_text.h"

#include <algorithm>
#include <cctype>

namespace zeltime {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Edits from a to b, a swap of neighbours counting one (optimal string
// alignment distance).
size_t edit_distance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits from the first i letters of a to the first j of b. Row and
    // column zero are the cost of adding or dropping everything, and the answer ends up in the
    // last cell.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            // The cheapest of dropping a letter of a, adding one of b, or changing one into the
            // other, which is free when they match.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two crossed letters cost one edit on top of the prefixes before them. For "stauts"
            // and "status" at i = j = 5, "ut" against "tu" gives d[3][3] + 1 = 1, where two
            // changes would give 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// "'a'", "'a' or 'b'", "'a', 'b' or 'c'"
std::string alternatives(const std::vector<std::string>& names, bool quoted) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Only the last name is preceded by " or "; with three names, i = 1 adds ", " and i = 2
        // adds " or ".
        if (i)
            out += i + 1 == names.size() ? " or " : ", ";
        out += quoted ? "'" + names[i] + "'" : names[i];
    }
    return out;
}

// "zeltime help" for the commands of zeltime, "zeltime help clock" for
// those of clock.
std::string help_hint(const CLI::App& parent) {
    std::string words;
    const CLI::App* p = &parent;
    // The loop stops at the root, whose name goes in front of "help" and not among the words after
    // it.
    for (; p->get_parent(); p = p->get_parent())
        words = " " + p->get_name() + words;
    return p->get_name() + " help" + words;
}

} // namespace

std::vector<std::string> command_names(const CLI::App& parent) {
    std::vector<std::string> names;
    // An empty filter makes CLI11 return every subcommand; the call without an argument would give
    // only those already parsed.
    for (const CLI::App* sub : parent.get_subcommands({}))
        if (!sub->get_name().empty() && !sub->get_group().empty())
            names.push_back(sub->get_name());
    return names;
}

// The match is exact, case included, unlike the suggestions; a command with an empty group gives
// nullptr even when its name is typed correctly.
const CLI::App* named_command(const CLI::App& parent, const std::string& word) {
    for (const CLI::App* sub : parent.get_subcommands({}))
        if (sub->get_name() == word && !sub->get_group().empty())
            return sub;
    return nullptr;
}

std::string command_path(const CLI::App& command) {
    std::string path = command.get_name();
    for (const CLI::App* p = command.get_parent(); p; p = p->get_parent())
        path = p->get_name() + " " + path;
    return path;
}

std::vector<std::string> nearest_words(const std::string& word,
                                       const std::vector<std::string>& names) {
    constexpr size_t kMostEdits = 2;
    // The limit stays below the word's length, so that a match keeps something of what was typed:
    // one letter allows 0 edits, two allow 1, three or more allow 2. The empty word is handled
    // apart because size() - 1 would wrap round.
    const size_t most = std::min(kMostEdits, word.empty() ? 0 : word.size() - 1);
    std::vector<std::string> nearest;
    // Starting just past the limit lets the first name within it become the best so far.
    size_t best = most + 1;
    for (const std::string& name : names) {
        const size_t d = edit_distance(word, name);
        if (d > most || d > best)
            continue;
        // A strictly nearer name discards those kept before, while equal ones accumulate in their
        // given order. Distances 2, 1, 1 leave the second and third names.
        if (d < best)
            nearest.clear();
        best = d;
        nearest.push_back(name);
    }
    return nearest;
}

std::string unknown_command_message(const CLI::App& parent, const std::string& word) {
    const std::string message =
        "'" + zel::printable_text(word) + "' is not a " + command_path(parent) + " command; ";
    const std::vector<std::string> nearest = nearest_words(word, command_names(parent));
    if (!nearest.empty())
        return message + "did you mean " + alternatives(nearest, true) + "?";
    return message + "see '" + help_hint(parent) + "'";
}

std::vector<std::string> option_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* o : command.get_options()) {
        for (const std::string& n : o->get_lnames())
            names.push_back("--" + n);
        for (const std::string& n : o->get_snames())
            names.push_back("-" + n);
    }
    return names;
}

std::string unknown_option_message(const CLI::App& command, const std::string& word) {
    // A value attached with '=' is left out of both the message and the comparison: "--cuont=5" is
    // treated as "--cuont". Without a '=', find gives npos and substr keeps the whole word.
    const std::string option = word.substr(0, word.find('='));
    const std::string message =
        "unknown option '" + zel::printable_text(option) + "' of '" + command_path(command) + "'; ";
    const std::vector<std::string> names = option_names(command);
    std::vector<std::string> nearest;
    if (option.size() == 2) {
        // A letter is too short to be near anything: the long options that
        // begin with it (-V, --version) are what was meant.
        for (const std::string& name : names)
            if (name.size() > 2 && lower(name[2]) == lower(option[1]))
                nearest.push_back(name);
    } else {
        // Long names, compared without their dashes.
        std::vector<std::string> words;
        for (const std::string& name : names)
            if (name.size() > 2)
                words.push_back(name.substr(2));
        // The results come back without dashes, so "--" is put in front again for the suggestion.
        for (const std::string& w :
             nearest_words(option.substr(option.find_first_not_of('-')), words))
            nearest.push_back("--" + w);
    }
    if (!nearest.empty())
        return message + "did you mean " + alternatives(nearest, true) + "?";
    // The hint must name this command, so its name is added to the hint for its parent, as in
    // "zeltime help" and " clock". The root has no parent and gets its own hint with nothing
    // added.
    return message + "see '" + help_hint(command.get_parent() ? *command.get_parent() : command) +
           (command.get_parent() ? " " + command.get_name() : std::string()) + "'";
}

std::string missing_command_message(const CLI::App& parent) {
    if (!parent.get_parent())
        return "'" + command_path(parent) + "' needs a command; see '" + help_hint(parent) + "'";
    return "'" + command_path(parent) +
           "' needs a command: " + alternatives(command_names(parent), false);
}

} // namespace zeltime
