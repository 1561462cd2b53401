/*
 * Turns one ordered record into compact JSON or into "key: value" text, and prints it. Both text
 * forms go through flatten, which walks the record into key and value pairs in order; record_text
 * then puts one pair on a line, and joined puts them all on one. scalar_text decides how a single
 * value looks, and print_value calls it directly for a bare value.
 */
#include "record_output.h"

#include "emu/plumbing/printable_text.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace zeltime {

namespace {

using field = std::pair<std::string, std::string>; // key, value as text

std::string key_text(const std::string& prefix, const std::string& key) {
    std::string k = key;
    for (char& c : k)
        if (c == '_')
            c = ' ';
    return prefix.empty() ? k : prefix + " " + k;
}

bool has_control_bytes(const std::string& s) {
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and
    // count as control bytes.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A string may come from outside (a directory name). It prints as it is
// unless it holds control bytes; then it is escaped whole, as the log shows
// outside text, so that a field stays one line and moves no cursor.
std::string scalar_text(const record& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return has_control_bytes(s) ? zel::printable_text(s, SIZE_MAX) : s;
    }
    if (v.is_boolean())
        return v.get<bool>() ? "yes" : "no";
    if (v.is_null())
        return "none";
    return v.dump();
}

// An empty list passes too, which sends it to the branch of flatten that prints "none".
bool all_scalars(const record& list) {
    for (const record& v : list)
        if (v.is_structured())
            return false;
    return true;
}

std::string joined(const std::vector<field>& fields) {
    std::string line;
    for (const field& f : fields)
        line +=
            (line.empty() ? "" : ", ") + (f.first.empty() ? f.second : f.first + ": " + f.second);
    return line;
}

void flatten(const std::string& prefix, const record& v, std::vector<field>& out) {
    if (v.is_object()) {
        for (const auto& [key, value] : v.items())
            flatten(key_text(prefix, key), value, out);
    } else if (v.is_array() && all_scalars(v)) {
        std::string list;
        for (const record& item : v)
            list += (list.empty() ? "" : " ") + scalar_text(item);
        out.emplace_back(prefix, v.empty() ? "none" : list);
    } else if (v.is_array()) {
        // Each item becomes a field of its own under the list's key. The inner walk starts with an
        // empty prefix, so the item's keys do not repeat that name.
        for (const record& item : v) {
            std::vector<field> inner;
            flatten("", item, inner);
            out.emplace_back(prefix, joined(inner));
        }
    } else {
        out.emplace_back(prefix, scalar_text(v));
    }
}

} // namespace

std::string json_text(const record& r) {
    // An indent of -1 keeps the output on one line; the library's default error handler would
    // throw on bad UTF-8.
    return r.dump(-1, ' ', false, record::error_handler_t::replace);
}

std::string record_text(const record& r) {
    std::vector<field> fields;
    flatten("", r, fields);
    std::string text;
    for (const field& f : fields)
        text += (f.first.empty() ? f.second : f.first + ": " + f.second) + "\n";
    return text;
}

std::string record_line_text(const record& r) {
    std::vector<field> fields;
    flatten("", r, fields);
    return joined(fields);
}

std::string stamp_hex(uint64_t stamp) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, stamp);
    return text;
}

CLI::Option* add_json_flag(CLI::App& command, bool& as_json) {
    return command.add_flag("--json", as_json, "print JSON: one object, or one a line for a list");
}

void print_record(const record& r, bool as_json) {
    // record_text already ends its lines, so only the JSON form gets a newline here.
    std::fputs(as_json ? (json_text(r) + "\n").c_str() : record_text(r).c_str(), stdout);
}

void print_value(const record& r, bool as_json) {
    // An empty record has no front() to read, so it must leave before the line below; an empty
    // object prints nothing as text.
    if (as_json || r.empty())
        return print_record(r, as_json);
    std::fputs((scalar_text(r.front()) + "\n").c_str(), stdout);
}

void print_record_line(const record& r, bool as_json) {
    std::fputs(((as_json ? json_text(r) : record_line_text(r)) + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace zeltime
