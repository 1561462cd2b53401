// stress [--seconds N] [--processes P] [--threads T]: boots a handset of its
// own (manual clock), runs P reader processes of T threads each against it
// while this process drives it, and reports queries per second, the 99th
// and 99.9th percentiles and the maximum of the single calls' times, and
// the violations (which must be 0).
#include "command.h"

#include <cstdlib>
#include <cstring>

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/number_text.h"
#include "record_output.h"
#include "stress.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn, so that the readers run with this process's environment. POSIX leaves the
// declaration to the program.
extern char** environ;

namespace zeltime {

namespace {

// The defaults are text like typed values, so both pass through the same checks in count_arg.
struct stress_args {
    std::string seconds = "10", processes = "2", threads = "2";
    bool json = false;
};

// The run's figures, a plain map of one value each.
record figures_record(const zel::stress_figures& all, uint32_t seconds) {
    record r;
    // Adding 0.5 before the cast rounds to the nearest whole number: 1005 queries in 10 seconds
    // are 100.5 a second, printed as 101. The divisor is never 0, because count_arg refuses that.
    r["queries_per_second"] =
        static_cast<uint64_t>(static_cast<double>(all.queries) / seconds + 0.5);
    r["query_p99_ns"] = all.quantile_ns(0.99);
    r["query_p999_ns"] = all.quantile_ns(0.999);
    r["longest_query_ns"] = all.longest_ns;
    r["violations"] = all.violations;
    if (all.violations)
        r["first_violation"] = all.first_violation;
    return r;
}

// Parses a count from 1 to most. Zero is refused here, which the division in figures_record and
// the start of the readers rely on.
uint32_t count_arg(const std::string& text, const char* what, uint32_t most) {
    uint32_t n;
    std::string why;
    if (!zel::parse_u32(text, n, why))
        fail(std::string(what) + ": " + why, failure_kind::argument);
    if (n == 0 || n > most)
        fail(std::string(what) + ": 1 to " + std::to_string(most), failure_kind::argument);
    return n;
}

struct reader_process {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts this program again as "stress-reader" with its standard output on a pipe. The caller gets
// the process id and the reading end, and must pass both to finish_reader, which closes the one
// and waits for the other.
reader_process start_reader(const std::string& dir, uint32_t seconds, uint32_t threads) {
    int fds[2];
    if (pipe(fds) != 0)
        fail("cannot make a pipe");
    std::vector<std::string> args{
        bin_dir() + "/zeltime", "--handset", dir, "stress-reader", std::to_string(seconds),
        std::to_string(threads)};
    // These pointers lead into the strings of args, so args must not change or go away before
    // posix_spawn has returned. The list ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the writing end becomes standard output, and the reading end, which only the
    // parent uses, is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    reader_process r;
    const int rc = posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its own writing end. While it stayed open, getline in
    // finish_reader would wait forever for a child that died without printing a line.
    close(fds[1]);
    if (rc != 0)
        fail("cannot start " + args[0]);
    r.out = fdopen(fds[0], "r");
    return r;
}

// Waits for one reader's line and then for its exit. The order matters: a line longer than the
// pipe holds would block the child in its write, and waiting for its exit first would then never
// end.
zel::stress_figures finish_reader(reader_process& r) {
    // One line of any length: the buckets of the calls' times are in it.
    char* text = nullptr;
    size_t size = 0;
    const bool got = r.out && getline(&text, &size, r.out) > 0;
    const std::string line = got ? std::string(text, std::strcspn(text, "\n")) : std::string();
    free(text);
    if (r.out)
        fclose(r.out);
    int status = 0;
    waitpid(r.pid, &status, 0);
    zel::stress_figures f;
    // A reader that crashed or printed something unreadable counts as one violation, so a run
    // cannot pass on the figures of the remaining readers alone.
    if (!got || !zel::stress_figures_parse(line, f)) {
        f.violations = 1;
        f.first_violation = "a reader process ended without its figures";
    }
    return f;
}

int run(const stress_args& a) {
    const uint32_t seconds = count_arg(a.seconds, "--seconds", 86400);
    const uint32_t processes = count_arg(a.processes, "--processes", 64);
    const uint32_t threads = count_arg(a.threads, "--threads", 64);
    // mkdtemp replaces the X's in the string itself, so from the next line on dir holds the real
    // path.
    std::string dir = (std::filesystem::temp_directory_path() / "zel-stress.XXXXXX").string();
    if (!mkdtemp(dir.data()))
        fail("cannot make a temporary handset directory");
    zel::boot_request boot;
    boot.board.dir = dir;
    boot.board.mode = zel::clock_mode::manual;
    boot.bin_dir = bin_dir();
    boot.board_only = false;
    std::string error;
    if (!zel::handset_boot(boot, error))
        fail("cannot boot a handset in " + dir + ": " + error);
    // All readers are started before the driver runs and before any is waited for, so that they
    // load the handset at the same time.
    std::vector<reader_process> readers;
    for (uint32_t i = 0; i < processes; ++i)
        readers.push_back(start_reader(dir, seconds, threads));
    // A driver failure is only noted here. The readers are still collected, the handset halted,
    // its directory removed and the figures printed before it is reported.
    const bool driven = zel::stress_drive(dir, seconds, error);
    zel::stress_figures all;
    for (reader_process& r : readers)
        zel::stress_add(all, finish_reader(r));
    // The handset is halted before its directory is removed. An error text from the halt is
    // dropped, so it does not replace the run's own result.
    std::string ignored;
    zel::handset_halt(dir, ignored);
    std::filesystem::remove_all(dir);
    print_record(figures_record(all, seconds), a.json);
    if (!driven)
        fail("the driver stopped: " + error);
    return all.violations ? 1 : 0;
}

} // namespace

// The context goes unused: stress makes its own handset, and the readers get its directory on
// their command line.
void add_stress_commands(CLI::App& app, context&) {
    auto a = std::make_shared<stress_args>();
    CLI::App* s = app.add_subcommand(
        "stress", "boot a handset of its own and load it: readers check that nothing goes back");
    s->add_option("--seconds", a->seconds, "how long, 1 to 86400 (default 10)")->type_name("N");
    s->add_option("--processes", a->processes, "reader processes, 1 to 64 (default 2)")
        ->type_name("N");
    s->add_option("--threads", a->threads, "reader threads in each, 1 to 64 (default 2)")
        ->type_name("N");
    add_json_flag(*s, a->json);
    s->callback([a] {
        // A callback returns nothing, so the result of run is turned into a failure here.
        if (run(*a) != 0)
            throw failure{"violations found"};
    });

    auto seconds = std::make_shared<std::string>();
    auto threads = std::make_shared<std::string>();
    CLI::App* r = app.add_subcommand("stress-reader", "one reader process of stress");
    r->group(""); // not for people: stress starts it
    r->add_option("SECONDS", *seconds)->required();
    r->add_option("THREADS", *threads)->required();
    // The two counts have the same limits as in run. The line printed is the one finish_reader
    // parses, so nothing else may go to standard output here.
    r->callback([seconds, threads] {
        const zel::stress_figures f = zel::stress_read(count_arg(*seconds, "SECONDS", 86400),
                                                       count_arg(*threads, "THREADS", 64));
        std::printf("%s\n", zel::stress_figures_line(f).c_str());
    });
}

} // namespace zeltime
