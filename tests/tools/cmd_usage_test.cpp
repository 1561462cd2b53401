// zeltime's conventions as a user meets them: unknown words named with a
// suggestion, exit codes (0 done, 1 failed, 2 usage), one line of error
// prefixed "zeltime:", --version, help, and an empty --handset refused.
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"
#include "zel_time.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using zel::test::run_result;
using zel::test::run_zeltime;
using zel::test::run_zeltime_env;

// A handset directory where nothing runs, removed at the end.
class Usage : public ::testing::Test {
  protected:
    void SetUp() override { dir = zel::test::temp_dir("zel-usage"); }
    void TearDown() override { zel::test::remove_tree(dir); }
    run_result zeltime(std::vector<std::string> args) { return run_zeltime(dir, std::move(args)); }
    std::string dir;
};

// Every failure is one line on stderr, "zeltime: ...", and prints nothing
// else.
void expect_one_error_line(const run_result& r, const std::string& what) {
    EXPECT_EQ(zel::test::line_count(r.err), 1) << what << ": " << r.err;
    // rfind with position 0 tries the match at the start only, so the prefix has to open the line;
    // a plain find would accept it anywhere in the text.
    EXPECT_EQ(r.err.rfind("zeltime: ", 0), 0u) << what << ": " << r.err;
}

// Joins the arguments with single spaces, {"clock", "set"} giving "clock set" and no arguments an
// empty string. It labels failures, and the help test also builds the expected usage line with it.
std::string words(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

TEST_F(Usage, AnUnknownWordIsNamedWithTheNearestCommand) {
    // A near miss gets a suggestion, also when only the case differs ("Status"); a word near
    // nothing is sent to the help page of the level where it stood, "zeltime help" or "zeltime
    // help clock". Words after "help" are looked up level by level in the same way.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"stauts"}, "zeltime: 'stauts' is not a zeltime command; did you mean 'status'?\n"},
        {{"Status"}, "zeltime: 'Status' is not a zeltime command; did you mean 'status'?\n"},
        {{"bogus"}, "zeltime: 'bogus' is not a zeltime command; see 'zeltime help'\n"},
        {{"clock", "bogus"},
         "zeltime: 'bogus' is not a zeltime clock command; see 'zeltime help clock'\n"},
        {{"clock", "shwo"},
         "zeltime: 'shwo' is not a zeltime clock command; did you mean 'show'?\n"},
        {{"reg", "lsit"}, "zeltime: 'lsit' is not a zeltime reg command; did you mean 'list'?\n"},
        {{"help", "stauts"},
         "zeltime: 'stauts' is not a zeltime command; did you mean 'status'?\n"},
        {{"help", "clock", "sett"},
         "zeltime: 'sett' is not a zeltime clock command; did you mean 'set'?\n"},
        {{"help", "jul", "x"}, "zeltime: 'zeltime jul' has no commands\n"},
        {{"clock"},
         "zeltime: 'zeltime clock' needs a command: show, set, advance, enable or "
         "disable\n"},
        {{}, "zeltime: 'zeltime' needs a command; see 'zeltime help'\n"},
        // The word is echoed escaped: no escape sequence reaches the terminal.
        {{"st\x1b[2Jatus"},
         "zeltime: 'st\\x1b[2Jatus' is not a zeltime command; see "
         "'zeltime help'\n"},
    };
    for (const auto& c : cases) {
        const run_result r = zeltime(c.args);
        EXPECT_EQ(r.status, 2) << words(c.args);
        // The whole of stderr is compared, newline included, so this also proves that there is one
        // line and that it has the prefix.
        EXPECT_EQ(r.err, c.says) << words(c.args);
        EXPECT_EQ(r.out, "") << words(c.args);
    }
}

// An option that names nothing is named back with the options it is near,
// in the order typed; a missing value says what it is.
TEST_F(Usage, AnUnknownOptionIsNamedWithTheNearestOption) {
    // Only the name of an option is echoed: "--manual-clok=1" is reported without "=1". Of two
    // unknown options the first typed is named, and of surplus arguments the first that does not
    // fit: "reg get" takes two, so 'c' is named and 'd' is not. A lone "--" ends the options and
    // leaves no command.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"boot", "--manual-clok"},
         "unknown option '--manual-clok' of 'zeltime boot'; did you mean '--manual-clock'?"},
        {{"boot", "--manual-clok=1"},
         "unknown option '--manual-clok' of 'zeltime boot'; did you mean '--manual-clock'?"},
        {{"--bogus"}, "unknown option '--bogus' of 'zeltime'; see 'zeltime help'"},
        {{"-V"}, "unknown option '-V' of 'zeltime'; did you mean '--version'?"},
        {{"--handsett", "/tmp/h", "status"},
         "unknown option '--handsett' of 'zeltime'; did you mean '--handset'?"},
        {{"status", "--jsno"},
         "unknown option '--jsno' of 'zeltime status'; did you mean '--json'?"},
        {{"boot", "--aaa", "--bbb"},
         "unknown option '--aaa' of 'zeltime boot'; see 'zeltime help boot'"},
        {{"clock", "set", "--x", "5"},
         "unknown option '--x' of 'zeltime clock set'; see 'zeltime help clock set'"},
        {{"ticks", "--elapsed"}, "option '--elapsed' needs a value: N"},
        {{"ticks", "--unit"},
         "option '--unit' needs a value: UNIT, one of ticks, usec, msec, secs, mins or hours"},
        {{"status", "extra"},
         "'extra' is more than 'zeltime status' takes; see 'zeltime help status'"},
        {{"reg", "get", "a", "b", "c", "d"},
         "'c' is more than 'zeltime reg get' takes; see 'zeltime help reg get'"},
        {{"--"}, "'zeltime' needs a command; see 'zeltime help'"},
    };
    for (const auto& c : cases) {
        const run_result r = zeltime(c.args);
        EXPECT_EQ(r.status, 2) << words(c.args);
        // The table leaves out the prefix and the newline that all these messages share; they are
        // added here so that the comparison is still of the full text.
        EXPECT_EQ(r.err, std::string("zeltime: ") + c.says + "\n") << words(c.args);
        EXPECT_EQ(r.out, "") << words(c.args);
    }
}

// The fixture's directory has no running handset, which is what separates 1 from 2: "clock set 5"
// is well formed and fails for want of a clock, while "clock set 4294967296" is 2^32, too big for
// a 32-bit count, and is refused as usage. Likewise a key under HKCU is a valid question without
// an answer yet, but HKU is not accepted as a root.
TEST_F(Usage, ExitCodesSayWhetherTheCommandLineOrTheCommandFailed) {
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        // The command line is wrong: 2, before anything is done.
        {{"--no-such-option"}, 2},
        {{"status", "extra"}, 2},
        {{"boot", "--count"}, 2},
        {{"boot", "--count", "12abc"}, 2},
        {{"clock", "set"}, 2},
        {{"clock", "set", "4294967296"}, 2},
        {{"ticks", "--unit", "weeks", "--elapsed", "1"}, 2},
        {{"ticks", "--ms", "--elapsed", "1"}, 2},
        {{"get", "--ms", "--secs"}, 2},
        {{"jul", "x"}, 2},
        {{"jul", "5", "--handset", "/tmp"}, 2}, // jul works on no handset
        {{"secs", "2026-13"}, 2},
        {{"set-time", "2026-02-30 00:00:00"}, 2},
        {{"nitz", "--tz-offset", "x"}, 2},
        {{"modem", "offset", "abc"}, 2},
        {{"modem", "offset", "10000000000001"}, 2},
        {{"modem", "state", "set", "8", "1"}, 2},
        {{"stress", "--seconds", "0"}, 2},
        {{"reg", "get", "HKU\\x", "y"}, 2},
        // The command could not be done: 1.
        {{"ticks"}, 1},
        {{"status"}, 1},
        {{"clock", "show"}, 1},
        {{"clock", "set", "5"}, 1},
        {{"modem", "offset", "5"}, 1},
        {{"reg", "get", "HKCU\\ControlPanel\\Time", "UseGsmNetworkTime"}, 1}, // no hive yet
        // Done: 0.
        {{"jul", "0"}, 0},
        {{"halt"}, 0}, // nothing to halt
        {{"--version"}, 0},
        {{"--help"}, 0},
        {{"help"}, 0},
        {{"help", "reg", "get"}, 0},
    };
    for (const auto& c : cases) {
        const run_result r = zeltime(c.args);
        EXPECT_EQ(r.status, c.status) << words(c.args) << ": " << r.err;
        if (c.status != 0) {
            // Both kinds of failure, 1 and 2, keep to the one-line form.
            expect_one_error_line(r, words(c.args));
        } else {
            // Success has to leave stderr empty, so a warning printed by a command that exits 0
            // fails here too.
            EXPECT_EQ(r.err, "") << words(c.args);
        }
    }
}

TEST_F(Usage, VersionIsTheProjectsVersion) {
    const run_result r = zeltime({"--version"});
    EXPECT_EQ(r.out, std::string("zeltime ") + ZEL_TIME_VERSION_STRING + "\n");
    // The header gives the version twice, as a string and as three numbers. Parts 1, 2 and 3 must
    // make "1.2.3", so changing one form without the other fails here.
    EXPECT_EQ(std::to_string(ZEL_TIME_VERSION_MAJOR) + "." +
                  std::to_string(ZEL_TIME_VERSION_MINOR) + "." +
                  std::to_string(ZEL_TIME_VERSION_PATCH),
              ZEL_TIME_VERSION_STRING);
}

TEST_F(Usage, HelpOfACommandIsItsHelpOption) {
    const struct {
        std::vector<std::string> command;
        bool takes_handset;
    } cases[] = {
        {{}, true},
        {{"boot"}, true},
        {{"clock"}, true},
        {{"clock", "set"}, true},
        {{"ticks"}, true},
        {{"jul"}, false},
        {{"secs"}, false},
        {{"stress"}, false},
        {{"reg", "get"}, true},
        {{"nitz"}, true},
        {{"help"}, false},
    };
    for (const auto& c : cases) {
        // Two spellings of one request are built: for {"clock", "set"} they are "help clock set"
        // and "clock set --help", and for the empty command "help" and "--help".
        std::vector<std::string> help{"help"}, option = c.command;
        help.insert(help.end(), c.command.begin(), c.command.end());
        option.push_back("--help");
        const run_result by_command = zeltime(help);
        const std::string what = words(help);
        EXPECT_EQ(by_command.status, 0) << what;
        EXPECT_EQ(by_command.out, zeltime(option).out) << what;
        const std::string& text = by_command.out;
        // The space is added only when there is a command, so the top page is searched for "Usage:
        // zeltime" without a trailing space.
        EXPECT_NE(text.find("Usage: zeltime" + (c.command.empty() ? "" : " " + words(c.command))),
                  std::string::npos)
            << what << ":\n"
            << text;
        EXPECT_EQ(text.find("TEXT"), std::string::npos) << what << ":\n" << text;
        // ZEL_BIN_DIR is the directory of the built program; help has to call it plain "zeltime",
        // whatever path it was started by.
        EXPECT_EQ(text.find(ZEL_BIN_DIR), std::string::npos) << what << ":\n" << text;
        // Comparing two bools checks both directions: the option must be in the help of commands
        // that work on a handset and absent from the others, such as jul, which refuses it with
        // status 2.
        EXPECT_EQ(text.find("--handset DIR") != std::string::npos, c.takes_handset) << what << ":\n"
                                                                                    << text;
    }
}

// Each row looks for one fragment in one page, so rows for the same command are independent:
// "--count N" and "(default 210)" must both be in the help of boot, but nothing here ties them to
// the same line. Fragments that run over a newline pin the first example directly below its
// heading.
TEST_F(Usage, HelpGivesDefaultsExitCodesAndExamples) {
    const struct {
        std::vector<std::string> command;
        const char* says;
    } cases[] = {
        {{}, "2  usage error"},
        {{}, "Examples:\n  zeltime boot"},
        {{"boot"}, "--count N"},
        {{"boot"}, "(default 210)"},
        {{"boot"}, "Examples:\n  zeltime boot --manual-clock"},
        {{"clock"}, "Examples:\n  zeltime clock advance 512"},
        {{"reg"}, "Examples:\n  zeltime reg"},
        {{"nitz"}, "Examples:\n  zeltime nitz --time"},
        {{"stress"}, "--seconds N"},
        {{"stress"}, "(default 10)"},
        {{"stress"}, "Examples:\n  zeltime stress --seconds"},
        {{"ticks"}, "(default ticks)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> help{"help"};
        help.insert(help.end(), c.command.begin(), c.command.end());
        const std::string text = zeltime(help).out;
        EXPECT_NE(text.find(c.says), std::string::npos) << words(help) << ":\n" << text;
    }
}

TEST_F(Usage, CompletionListsWhatMayFollowTheWordsTyped) {
    const struct {
        std::vector<std::string> words;
        // Words missing from both lists are not checked, so a new command or option breaks no row
        // unless the row expects empty output. The first row also keeps "complete" and
        // "stress-reader" out of what is offered.
        std::vector<std::string> listed, not_listed;
    } cases[] = {
        {{}, {"boot", "status", "help", "--handset", "--version"}, {"complete", "stress-reader"}},
        {{"clock"}, {"show", "set", "advance", "--handset"}, {"boot"}},
        {{"--handset", "/tmp/h", "log"}, {"--since", "--lines", "--follow"}, {"show"}},
        {{"boot", "--count", "5"}, {"--manual-clock", "--modem-silent"}, {}},
        {{"jul"}, {"--help"}, {"--handset"}},
        // An option that takes a value: nothing, and the shell offers files.
        {{"--handset"}, {}, {"boot"}},
        {{"log", "--since"}, {}, {"--follow"}},
        // Values: the commands help tells of, a tick unit, an event, a
        // registry root where a key goes; a file where an argument is one.
        {{"help"}, {"boot", "clock", "status"}, {"--handset", "--help"}},
        {{"help", "clock"}, {"show", "advance"}, {"boot"}},
        {{"event"}, {"TimeAtomSetUserTimeEvent", "RegistryFlushEvent", "--help"}, {":files"}},
        {{"ticks", "--unit"}, {"ticks", "usec", "hours"}, {"--ms"}},
        {{"reg", "get"}, {"HKLM\\", "HKEY_CURRENT_USER\\"}, {":files"}},
        {{"reg", "get", "HKLM\\x"}, {"--json"}, {"HKLM\\"}},
        {{"reg", "import"}, {":files", "--help"}, {"HKLM\\"}},
    };
    for (const auto& c : cases) {
        // The "--" ends the options of complete itself, so typed words such as "--handset" reach
        // it as words to complete after and are not obeyed.
        std::vector<std::string> args{"complete", "--"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const run_result r = zeltime(args);
        EXPECT_EQ(r.status, 0) << words(c.words) << ": " << r.err;
        // The newline put in front lets the first line be found like the rest: "\nshow\n" matches
        // only a whole line, so "--h" would not be found inside "--help".
        const std::string lines = "\n" + r.out;
        for (const std::string& w : c.listed)
            EXPECT_NE(lines.find("\n" + w + "\n"), std::string::npos)
                << words(c.words) << ": " << w;
        for (const std::string& w : c.not_listed)
            EXPECT_EQ(lines.find("\n" + w + "\n"), std::string::npos)
                << words(c.words) << ": " << w;
        // An empty listed means that nothing at all may be printed, which is stricter than
        // not_listed. That differs from printing ":files", which is a line of output.
        if (c.listed.empty()) {
            EXPECT_EQ(r.out, "") << words(c.words);
        }
    }
}

// What the shell offers on Tab, with the completion script as installed.
TEST_F(Usage, TheShellCompletesValuesAndCommandsBeforeOptions) {
    const struct {
        std::vector<std::string> typed; // the last one is the word being completed
        std::string offered;            // COMPREPLY, a word a line
    } cases[] = {
        {{"help", "c"}, "clock\n"},
        {{"event", ""}, "TimeAtomSetUserTimeEvent\nTimeRegistryUpdatedEvent\nRegistryFlushEvent\n"},
        {{"event", "--h"}, "--help\n--handset\n"},
        {{"ticks", "--unit", "m"}, "msec\nmins\n"},
        {{"reg", "list", "HKC"}, "HKCU\\\n"},
        {{"clock", "s"}, "show\nset\n"},
    };
    for (const auto& c : cases) {
        // From here to the end of the loop body this string hides the function words(). Each typed
        // word is put in single quotes so that an empty one, as after "event ", remains an element
        // of the bash array.
        std::string words = "zeltime";
        for (const std::string& w : c.typed)
            words += " '" + w + "'";
        const std::string script = dir + "/complete.sh";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // on disk before bash reads it. Element 0 is replaced by the built program, so that no
        // other zeltime on the PATH is asked. The program takes index 0, hence COMP_CWORD equals
        // the number of typed words: for "ticks --unit m" it is 3, the index of "m".
        std::ofstream(script) << "source " ZEL_SOURCE_DIR "/tools/zeltime/zeltime.bash\n"
                              << "COMP_WORDS=(" << words << ")\nCOMP_WORDS[0]=" ZEL_BIN_DIR
                              << "/zeltime\nCOMP_CWORD=" << c.typed.size()
                              << "\n_zeltime 2>/dev/null\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        FILE* p = popen(("ZEL_HANDSET=" + dir + " bash " + script).c_str(), "r");
        // A fatal check, since the reads below need a valid stream.
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[1024];
        // fread returns 0 at the end of the output, which may come in several pieces; all of it is
        // read before pclose.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
        // The order counts as well as the words. An empty COMPREPLY would show as one blank line,
        // because printf runs its format once even without arguments.
        EXPECT_EQ(out, c.offered) << words;
    }
}

// An explicitly empty handset names none: refused, and nothing is made or
// booted at the default location.
TEST(UsageEmptyHandset, IsRefusedNotTakenForTheDefault) {
    // This directory serves as HOME for the runs below, so anything made at the default location
    // would land here, where it can be seen, and not in the home of whoever runs the tests.
    const std::string home = zel::test::temp_dir("zel-home");
    const struct {
        std::vector<std::string> args;
        // True gives the run an empty ZEL_HANDSET and no option; false leaves the variable out, so
        // that the empty --handset alone is to blame. The option is tried as two words, with "=",
        // and on either side of the command.
        bool env_empty;
        const char* says;
    } cases[] = {
        {{"--handset", "", "boot", "--manual-clock"}, false, "--handset: an empty directory"},
        {{"--handset=", "boot", "--manual-clock"}, false, "--handset: an empty directory"},
        {{"boot", "--manual-clock", "--handset", ""}, false, "--handset: an empty directory"},
        {{"status", "--handset="}, false, "--handset: an empty directory"},
        {{"boot", "--manual-clock"}, true, "ZEL_HANDSET is set but empty"},
        {{"halt"}, true, "ZEL_HANDSET is set but empty"},
        {{"reg", "list", "HKCU"}, true, "ZEL_HANDSET is set but empty"},
    };
    for (const auto& c : cases) {
        // XDG_STATE_HOME has to be absent: a value from the caller's environment could move the
        // default out of home, and the check for ".local" after the loop would then prove nothing.
        zel::test::env_changes env = {{"HOME", home}, {"XDG_STATE_HOME", std::nullopt}};
        env.push_back({"ZEL_HANDSET", c.env_empty ? std::optional<std::string>("") : std::nullopt});
        const run_result r = run_zeltime_env(env, c.args);
        // Even halt must give 2 here, though it exits 0 for a directory where nothing runs: the
        // refusal comes before the command does anything.
        EXPECT_EQ(r.status, 2) << words(c.args) << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << words(c.args) << ": " << r.err;
        expect_one_error_line(r, words(c.args));
    }
    struct stat st {};
    // stat fails when the path does not exist. One look after the loop covers all the rows, since
    // they share the same home.
    EXPECT_NE(stat((home + "/.local").c_str(), &st), 0) << "something was made at the default";
    // An explicit directory still overrides an empty ZEL_HANDSET.
    const std::string dir = home + "/h";
    // Here the variable is empty and the option is not, so success shows that the variable is no
    // ground for refusal once a directory is named.
    const run_result boot =
        run_zeltime_env({{"HOME", home}, {"ZEL_HANDSET", ""}},
                        {"--handset", dir, "boot", "--manual-clock", "--board-only"});
    EXPECT_EQ(boot.status, 0) << boot.err;
    // The handset is halted before its directory, which lies under home, is removed. This test has
    // no fixture to clean up for it; the checks above are non-fatal, so these two calls are
    // reached even when one fails.
    run_zeltime(dir, {"halt"});
    zel::test::remove_tree(home);
}

} // namespace
