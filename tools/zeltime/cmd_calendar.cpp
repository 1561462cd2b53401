// jul and secs: the library's calendar calls from the command line. They
// work on seconds since 1980-01-06 00:00:00 and need no handset.
#include "command.h"
#include "record_output.h"
#include "tools/drive/calendar_args.h"
#include "tools/drive/date_text.h"

#include "zel_time.h"

#include <cstdio>
#include <memory>
#include <string>

namespace zeltime {
using namespace zel::drive;

namespace {

// One set of fields serves both subcommands: `jul` reads secs_text and json, `secs` reads
// date_text. The arguments stay text here, so reading and refusing them is left to the helpers the
// print functions call.
struct calendar_options {
    std::string secs_text;
    std::string date_text;
    bool json = false;
};

// The conversion comes before the choice of form, so JSON and plain output show the same date.
void print_jul(const std::string& secs_text, bool json) {
    jul_date d;
    time_jul_from_secs(jul_secs_arg(secs_text), &d);
    if (json) {
        print_record({{"year", d.year},
                      {"month", d.month},
                      {"day", d.day},
                      {"hour", d.hour},
                      {"minute", d.minute},
                      {"second", d.second},
                      {"day_of_week", d.day_of_week}},
                     true);
        return;
    }
    // Bare, in the form every moment is printed, which `secs` reads back.
    std::printf("%s\n", format_rfc3339(d).c_str());
}

// Not a strict inverse of print_jul past the last date the help names. 2116-02-06 06:28:15 gives
// 4294535295; one second later gives 4294535296, which `jul` prints as 1980-01-01 00:00:00. The
// 432000 counts from there to 4294967295 are the five days before 1980-01-06.
void print_secs(const std::string& date_text) {
    const jul_date d = secs_date_arg(date_text);
    std::printf("%u\n", time_jul_to_secs(&d));
}

} // namespace

// The context goes unnamed because neither command opens a handset. The parser keeps references to
// the fields of opts and fills them after this function has returned, so both callbacks must hold
// the shared pointer by value; a plain local would leave those references dangling.
void add_calendar_commands(CLI::App& app, context&) {
    auto opts = std::make_shared<calendar_options>(); // kept alive by the callbacks

    CLI::App* jul = app.add_subcommand(
        "jul", "print the date of a seconds count since 1980-01-06 00:00:00 (universal time)");
    jul->add_option("SECS", opts->secs_text, "seconds, 0 to 4294967295, decimal or 0x-hex")
        ->required();
    add_json_flag(*jul, opts->json)->description("print the record's seven fields as JSON");
    jul->footer("It prints the date in RFC 3339 (1980-01-06T00:00:00Z); --json adds its weekday.\n"
                "Every count has a date: 0 is 1980-01-06 00:00:00 Sunday, 4294535295 is "
                "2116-02-06 06:28:15,\nand the counts after it wrap to 1980-01-01 to "
                "1980-01-05. Every year divisible by 4\nis a leap year, 2100 too, so dates "
                "from 2100-02-29 on are a day behind the Gregorian\ncalendar; the weekday "
                "stays true.\n");
    // Runs once the parser has stored the words, so the fields are read here and not at
    // registration.
    jul->callback([opts] { print_jul(opts->secs_text, opts->json); });

    CLI::App* secs = app.add_subcommand(
        "secs", "print the seconds count since 1980-01-06 00:00:00 of a date (universal time)");
    secs->add_option("DATE", opts->date_text,
                     "\"YYYY-MM-DD HH:MM:SS\" in UTC, or RFC 3339 (2026-12-23T12:49:37+01:00)")
        ->required();
    secs->footer("Each field must fit 16 bits; beyond that nothing is checked and the fields "
                 "carry as the\nlibrary defines: day 32 is the first of the next month, hour 24 "
                 "the next midnight,\nmonth 13 January of the next year, month 0 December of the "
                 "year before. A date after\n2116-02-06 06:28:15 gives its count modulo 2^32; "
                 "years before 1980 have no counts of their own.\n");
    secs->callback([opts] { print_secs(opts->date_text); });
}

} // namespace zeltime
