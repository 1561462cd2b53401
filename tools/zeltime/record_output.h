// How zeltime prints what it reads. A command builds one record, a JSON
// object (ordered: fields keep the order they were added in), and prints it
// with print_record: with --json as JSON, else as "key: value" text. Both
// forms come from the one record, so they never say different things.
//
//   JSON   one line, compact: {"mode":"manual","enabled":true,"count":5}
//   text   one field a line: "mode: manual", "enabled: yes", "count: 5".
//          Keys show '_' as a space; true and false show as yes and no,
//          null as none; a string prints as it is, or escaped whole when
//          it holds control bytes; a list of values is space-separated; the
//          fields of a nested record carry its key in front ("clock mode:
//          manual"); a list of records is a line each ("events: index: 0,
//          id: 0x40001").
//
// A stream of records (notices) prints one record a line with
// print_record_line: JSON, or the fields joined by ", ".
//
// A command that reads one value (ticks, get --ms) prints it with
// print_value: bare, so that scripts read it as a number; with --json as
// its record.
#ifndef ZEL_TOOLS_ZELTIME_RECORD_OUTPUT_H
#define ZEL_TOOLS_ZELTIME_RECORD_OUTPUT_H

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace zeltime {

using record = nlohmann::ordered_json;

// Compact JSON on one line; text that is not UTF-8 is written with U+FFFD
// in place of its bad bytes rather than refused.
std::string json_text(const record& r);
// The "key: value" lines of a record, each ending in a newline.
std::string record_text(const record& r);
// The fields of a record on one line, "key: value, key: value".
std::string record_line_text(const record& r);

// A time stamp as every record shows it, "0x0000000100020003" (a string:
// JSON numbers beyond 2^53 lose digits in many readers).
std::string stamp_hex(uint64_t stamp);

// The --json flag of a reading command, with the same help everywhere.
CLI::Option* add_json_flag(CLI::App& command, bool& as_json);

void print_record(const record& r, bool as_json);
// The first field's value alone, or with --json the record.
void print_value(const record& r, bool as_json);
// One line, flushed at once (a follower's reader sees each as it comes).
void print_record_line(const record& r, bool as_json);

} // namespace zeltime

#endif
