#include "command.h"

#include "command_words.h"
#include "emu/plumbing/printable_text.h"
#include "zel_time.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

namespace {

// The command that was being read when the parser stopped: the deepest one
// named on the command line.
const CLI::App& deepest_command(const CLI::App& app) {
    const CLI::App* command = &app;
    while (!command->get_subcommands().empty())
        command = command->get_subcommands().front();
    return *command;
}

// What a parse error says, as one line: a word that names no command is
// named with a suggestion, a missing command with the list; the parser's
// own messages (which echo the command line) are printed escaped.
std::string parse_error_text(const CLI::App& app, const CLI::ParseError& e) {
    const CLI::App& command = deepest_command(app);
    if (!zeltime::command_names(command).empty()) {
        for (const std::string& word : command.remaining())
            if (!word.empty() && word[0] != '-')
                return zeltime::unknown_command_message(command, word);
        if (command.remaining().empty() && e.get_name() == "RequiredError")
            return zeltime::missing_command_message(command);
    }
    // "The following argument ..." reads as the rest of "zeltime: "; a
    // name such as N or --count keeps its case.
    std::string message = e.what();
    if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
        std::islower(static_cast<unsigned char>(message[1])))
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return zel::printable_text(message);
}

// A directory as a shell reads it back: bare when it holds only safe
// characters, else in single quotes.
std::string shell_word(const std::string& word) {
    const bool bare =
        !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._-+,:@%=") == std::string::npos;
    if (bare)
        return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A failure as zeltime says it: a command it names for the way out
// (`zeltime halt`) is one the user can type as it stands, so it names the
// handset the way this command line did; where nothing runs, how to boot.
std::string failure_text(const zeltime::failure& f, const char* named_dir) {
    std::string text = f.message;
    if (f.kind == zeltime::failure_kind::not_running)
        text += "; boot one with `zeltime boot`";
    if (!named_dir)
        return text;
    const std::string with_dir =
        "`zeltime --handset " + zel::printable_text(shell_word(named_dir)) + " ";
    for (size_t at = text.find("`zeltime "); at != std::string::npos;
         at = text.find("`zeltime ", at + with_dir.size()))
        text.replace(at, 9, with_dir);
    return text;
}

int run(CLI::App& app, int argc, char** argv) {
    try {
        zeltime::attach_library_to(argc, argv);
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "zeltime: %s\n", parse_error_text(app, e).c_str());
        return zeltime::kExitUsage;
    } catch (const zeltime::failure& f) {
        std::fprintf(stderr, "zeltime: %s\n",
                     failure_text(f, zeltime::handset_named(argc, argv)).c_str());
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
    zeltime::add_handset_options(app, ctx);
    zeltime::add_help_texts(app);
    return run(app, argc, argv);
}
