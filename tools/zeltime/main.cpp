/*
 * Builds the command tree, parses the command line into it, and turns whatever is thrown on the
 * way into one line on stderr and an exit code. main lets each command group register itself on
 * one app, then hands over to run. run attaches the library before it parses, because CLI11 calls
 * command callbacks from inside parse; a failure in a callback therefore lands in the same catch
 * blocks as a mistyped word. parse_error_text tries its own wordings first and falls back to the
 * parser's message.
 */
#include "command.h"

#include "command_words.h"
#include "emu/plumbing/printable_text.h"
#include "zel_time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <regex>
#include <string>
#include <vector>

namespace {

// The commands named on the command line, zeltime first.
std::vector<const CLI::App*> named_chain(const CLI::App& app) {
    std::vector<const CLI::App*> chain{&app};
    // Called without a filter, get_subcommands gives the commands that were parsed, not those
    // registered, so `zeltime clock advance` yields zeltime, clock, advance.
    while (!chain.back()->get_subcommands().empty())
        chain.push_back(chain.back()->get_subcommands().front());
    return chain;
}

// "--elapsed: 1 required N missing" as a person says it.
std::string missing_value_text(const std::string& message) {
    static const std::regex form(R"(^(\S+): 1 required (\S+) missing$)");
    std::smatch m;
    if (!std::regex_match(message, m, form))
        return {};
    std::string value = m[2].str();
    // A value of a set of words is named by them: "UNIT:{ticks,usec}".
    if (const size_t set = value.find(":{"); set != std::string::npos && value.back() == '}') {
        // For "UNIT:{ticks,usec}" set is 4 and the size 17, so 10 characters from position 6 are
        // taken: "ticks,usec". The last comma is replaced first, then the others get a space:
        // "a,b,c" becomes "a,b or c", then "a, b or c".
        std::string words = value.substr(set + 2, value.size() - set - 3);
        const size_t last = words.rfind(',');
        if (last != std::string::npos)
            words.replace(last, 1, " or ");
        value =
            value.substr(0, set) + ", one of " + std::regex_replace(words, std::regex(","), ", ");
    }
    return "option '" + m[1].str() + "' needs a value: " + value;
}

// What a parse error says, as one line: an option or a word that names
// nothing is named with a suggestion (the first such word, in the order
// typed), a missing command with the list, a missing value with what it
// is; the parser's other messages (which echo the command line) are
// printed escaped.
std::string parse_error_text(const CLI::App& app, const CLI::ParseError& e,
                             const std::vector<std::string>& typed) {
    const std::vector<const CLI::App*> chain = named_chain(app);
    const CLI::App* unknown_of = nullptr;
    std::string unknown;
    size_t unknown_at = typed.size();
    for (const CLI::App* command : chain)
        for (const std::string& word : command->remaining()) {
            if (word.size() < 2 || word[0] != '-' || word == "--" ||
                std::isdigit(static_cast<unsigned char>(word[1]))) // a number below 0
                continue;
            const size_t at = std::find(typed.begin(), typed.end(), word) - typed.begin();
            // A word not found in typed gets at == typed.size(), which is also the start value.
            // The first candidate is therefore taken through !unknown_of, and a later one that is
            // found in typed still beats it.
            if (!unknown_of || at < unknown_at) {
                unknown_of = command;
                unknown = word;
                unknown_at = at;
            }
        }
    if (unknown_of)
        return zeltime::unknown_option_message(*unknown_of, unknown);
    const CLI::App& command = *chain.back();
    if (!zeltime::command_names(command).empty()) {
        for (const std::string& word : command.remaining())
            if (!word.empty() && word[0] != '-')
                return zeltime::unknown_command_message(command, word);
        if (command.remaining().empty() && e.get_name() == "RequiredError")
            return zeltime::missing_command_message(command);
    }
    std::string message = e.what();
    if (message.rfind("The following argument", 0) == 0 && !command.remaining().empty()) {
        // The first word left over, in the order typed.
        std::string first = command.remaining().front();
        for (const std::string& word : command.remaining())
            if (std::find(typed.begin(), typed.end(), word) <
                std::find(typed.begin(), typed.end(), first))
                first = word;
        // If the path is "zeltime clock", cutting the 7 characters of "zeltime" leaves " clock",
        // and the hint reads 'zeltime help clock'. This needs a path that begins with the
        // program's name.
        const std::string path = zeltime::command_path(command);
        return "'" + zel::printable_text(first) + "' is more than '" + path +
               "' takes; see 'zeltime help" + path.substr(std::string("zeltime").size()) + "'";
    }
    // Still possible here when a word such as -5 is left over: the checks above take it for
    // neither an option nor a command, yet it keeps remaining() from being empty.
    if (message == "A subcommand is required")
        return zeltime::missing_command_message(command);
    if (const std::string missing = missing_value_text(message); !missing.empty())
        return zel::printable_text(missing);
    // "The following argument ..." reads as the rest of "zeltime: "; a
    // name such as N or --count keeps its case.
    if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
        std::islower(static_cast<unsigned char>(message[1])))
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return zel::printable_text(message);
}

int run(CLI::App& app, int argc, char** argv) {
    try {
        zeltime::attach_library_to(argc, argv);
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests derive from ParseError in CLI11, so they must be caught before
        // it, or asking for help would end as a usage error.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(
            stderr, "zeltime: %s\n",
            parse_error_text(app, e, std::vector<std::string>(argv + 1, argv + argc)).c_str());
        return zeltime::kExitUsage;
    } catch (const zeltime::failure& f) {
        // Unlike the exception text below, this message is printed as it is, so outside text has
        // to be escaped before it goes in, as binary_arg does.
        std::fprintf(stderr, "zeltime: %s\n", f.message.c_str());
        return f.kind == zeltime::failure_kind::argument ? zeltime::kExitUsage
                                                         : zeltime::kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeltime: %s\n", zel::printable_text(e.what()).c_str());
        return zeltime::kExitFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    zeltime::context ctx;
    CLI::App app{"zeltime: boot an emulated handset, read its time, drive its edges", "zeltime"};
    app.require_subcommand(1);
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string("zeltime ") + ZEL_TIME_VERSION_STRING,
                         "print the version and exit");
    zeltime::add_handset_commands(app, ctx);
    zeltime::add_log_command(app, ctx);
    zeltime::add_timeline_command(app, ctx);
    zeltime::add_clock_commands(app, ctx);
    zeltime::add_calendar_commands(app, ctx);
    zeltime::add_time_commands(app, ctx);
    zeltime::add_notice_commands(app, ctx);
    zeltime::add_nitz_commands(app, ctx);
    zeltime::add_stress_commands(app, ctx);
    zeltime::add_registry_commands(app, ctx);
    zeltime::add_modem_commands(app, ctx);
    zeltime::add_event_commands(app, ctx);
    zeltime::add_help_command(app);
    zeltime::add_complete_command(app);
    // These two calls come after the groups above, when their commands are already in the tree; a
    // command registered later would not be there for them to find.
    zeltime::add_handset_options(app, ctx);
    zeltime::add_help_texts(app);
    return run(app, argc, argv);
}
