// The .reg parser (format in reg_file.h). It reads line by line; a value
// list that ends in a backslash pulls in the next line that holds
// something. Nothing is applied here: the ops come back only when the whole
// file is good.
#include "reg_file.h"

#include "emu/plumbing/printable_text.h"
#include "emu/registry/registry_text.h"
#include "reg_file_syntax.h"

#include <cctype>
#include <strings.h>

namespace zel {

namespace {

std::string_view trim(std::string_view s) {
    s = reg_trim_left(s);
    while (!s.empty() && reg_is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Which editor's text the file is: it decides what hex(1), hex(2) and
// hex(7) data hold.
enum class format { plain, regedit4, version5 };

format format_of_header(std::string_view line) {
    if (line == "REGEDIT4")
        return format::regedit4;
    if (line == "Windows Registry Editor Version 5.00")
        return format::version5;
    return format::plain;
}

// In a REGEDIT4 file the data of the string types is 8-bit text; the
// registry keeps strings as UTF-16.
bool is_string_type(uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The UTF-16 of an expandable string or a multi-string given without its
// final NUL character under the version 5.00 header is stored with it, as
// the platform's editor stores it; a file without a header (the handset's
// own, or a line written back) keeps its bytes as they are.
void add_terminator(reg_value& v) {
    const size_t n = v.data.size();
    if ((v.type != REG_EXPAND_SZ && v.type != REG_MULTI_SZ) || n < 2 || n % 2 != 0)
        return;
    if (v.data[n - 2] != 0 || v.data[n - 1] != 0)
        v.data.insert(v.data.end(), {0, 0});
}

constexpr const char* kNoHeader = "the file does not begin with its header, `Windows Registry "
                                  "Editor Version 5.00` or `REGEDIT4`, on its first line";

struct parser {
    reg_lines& lines;
    reg_file& out;
    reg_error& error;
    reg_header header = reg_header::optional;
    format form = format::plain;
    std::string line;      // being read
    std::string_view rest; // what is left of it
    size_t key = 0;        // index in out.keys of the last [key] line
    bool have_key = false;
    bool key_removed = false;

    int line_number() const { return lines.number(); }

    bool fail(std::string message) {
        error = {line_number(), std::move(message)};
        return false;
    }

    enum class read { line, end, failed };

    read next_line() {
        if (!lines.next(line, error))
            return error.message.empty() ? read::end : read::failed;
        rest = line;
        std::u16string ignored;
        return utf8_to_utf16(rest, ignored) || fail("not UTF-8 text") ? read::line : read::failed;
    }

    void skip_blanks() { rest = reg_trim_left(rest); }
    bool at_end() const { return rest.empty() || rest.front() == ';'; }
    // A line that holds nothing: blank, or a comment, which a whole line may
    // also start with '#'.
    bool line_is_empty() const { return at_end() || rest.front() == '#'; }
    bool consume(char c) {
        if (rest.empty() || rest.front() != c)
            return false;
        rest.remove_prefix(1);
        return true;
    }
    bool consume_word(std::string_view word) {
        if (rest.size() < word.size() || strncasecmp(rest.data(), word.data(), word.size()) != 0)
            return false;
        rest.remove_prefix(word.size());
        return true;
    }

    bool end_of_line() {
        skip_blanks();
        return at_end() || fail("unexpected text after the value: '" + printable_text(rest) + "'");
    }

    enum class next { item, end, failed };

    // Whether another item of a list follows. A '\' that ends the line (a
    // comment may follow it) goes on at the next line that holds something;
    // the end of the line, or of the file, ends the list.
    next item_follows() {
        for (;;) {
            skip_blanks();
            if (at_end())
                return next::end;
            const std::string_view after = reg_trim_left(rest.substr(1));
            if (rest.front() != '\\' || (!after.empty() && after.front() != ';'))
                return next::item; // which the item's own parse may refuse
            do {
                const read r = next_line();
                if (r == read::failed)
                    return next::failed;
                if (r == read::end) {
                    rest = {};
                    return next::end;
                }
                skip_blanks();
            } while (line_is_empty());
        }
    }

    bool quoted(std::string& text) {
        if (!consume('"'))
            return fail("expected '\"'");
        text.clear();
        while (!rest.empty()) {
            const char c = rest.front();
            rest.remove_prefix(1);
            if (c == '"')
                return true;
            if (c != '\\') {
                text += c;
                continue;
            }
            const char e = rest.empty() ? '\0' : rest.front();
            static constexpr std::string_view kEscapes = "\\\"nrt";
            if (rest.empty() || kEscapes.find(e) == std::string_view::npos)
                return fail("unknown escape '\\" + printable_text(rest.substr(0, 1)) +
                            "' in a string (\\\\, \\\", \\n, \\r and \\t are known)");
            text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            rest.remove_prefix(1);
        }
        return fail("a string without its closing '\"'");
    }

    // 1 to `max` hex digits.
    bool hex_number(size_t max, uint32_t& value, const char* what) {
        size_t n = 0;
        value = 0;
        while (n < rest.size() && hex_digit(rest[n]) >= 0)
            value = (value << 4) | hex_digit(rest[n++]);
        if (n == 0 || n > max)
            return fail(what);
        rest.remove_prefix(n);
        return true;
    }

    // Items separated by commas, continued across lines; may be empty, and
    // a comma may end it.
    template <typename Item> bool list(Item item) {
        for (next n = item_follows(); n != next::end; n = item_follows()) {
            if (n == next::failed || !item())
                return false;
            skip_blanks();
            if (!consume(','))
                return true;
        }
        return true;
    }

    bool dword_value(reg_value& v) {
        uint32_t n = 0;
        skip_blanks();
        if (!hex_number(8, n, "dword: takes 1 to 8 hex digits"))
            return false;
        v = {REG_DWORD,
             {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
              static_cast<uint8_t>(n >> 24)}};
        return true;
    }

    bool hex_value(reg_value& v) {
        v.type = REG_BINARY;
        if (consume('(')) {
            if (!hex_number(8, v.type, "hex(N): takes a type number of 1 to 8 hex digits"))
                return false;
            if (!consume(')'))
                return fail("expected ')' after the type number");
        }
        if (!consume(':'))
            return fail("expected ':' after hex");
        const int first_line = line_number();
        const bool ok = list([&] {
            uint32_t byte = 0;
            if (!hex_number(2, byte, "expected a hex byte of 1 or 2 digits"))
                return false;
            v.data.push_back(static_cast<uint8_t>(byte));
            return true;
        });
        if (ok && form == format::version5)
            add_terminator(v);
        if (!ok || form != format::regedit4 || !is_string_type(v.type))
            return ok;
        const std::string text(v.data.begin(), v.data.end());
        if (le16_bytes(text, v.data))
            return true;
        error = {first_line,
                 "the data of a string type in a REGEDIT4 file is 8-bit text, and these "
                 "bytes are not UTF-8"};
        return false;
    }

    bool multi_sz_value(reg_value& v) {
        std::vector<std::string> strings;
        const bool ok = list([&] {
            std::string s;
            if (!quoted(s))
                return false;
            strings.push_back(std::move(s));
            return true;
        });
        v.type = REG_MULTI_SZ;
        return ok && multi_sz_bytes(strings, v.data);
    }

    bool key_line() {
        consume('[');
        const bool remove = consume('-');
        const size_t close = reg_header_close(rest);
        if (close == std::string_view::npos)
            return fail("a [key] line must end with ']' (or a comment after it)");
        reg_path path;
        std::string why;
        if (!parse_reg_path(rest.substr(0, close), path, why))
            return fail(why);
        if (remove && path.names.empty())
            return fail("a root key cannot be removed");
        key = out.keys.size();
        out.keys.push_back(std::move(path));
        out.ops.push_back({remove ? reg_op::kind::remove_key : reg_op::kind::create_key,
                           key,
                           {},
                           {},
                           line_number()});
        have_key = true;
        key_removed = remove;
        return true;
    }

    bool value_line() {
        reg_op op{reg_op::kind::set_value, key, {}, {}, line_number()};
        if (!consume('@') && !quoted(op.name))
            return false;
        if (!have_key)
            return fail("a value before any [key] line");
        if (key_removed)
            return fail("a value under a key that this file removes");
        std::string why;
        if (!check_value_name(op.name, why))
            return fail(why);
        skip_blanks();
        if (!consume('='))
            return fail("expected '=' after the value name");
        skip_blanks();
        bool ok = true;
        if (consume('-')) {
            op.what = reg_op::kind::remove_value;
        } else if (!rest.empty() && rest.front() == '"') {
            std::string text;
            ok = quoted(text) && sz_bytes(text, op.value.data);
            op.value.type = REG_SZ;
        } else if (consume_word("dword:")) {
            ok = dword_value(op.value);
        } else if (consume_word("hex")) {
            ok = hex_value(op.value);
        } else if (consume_word("multi_sz:")) {
            ok = multi_sz_value(op.value);
        } else {
            return fail("unknown value: expected \"text\", dword:, hex:, hex(N):, multi_sz: or -");
        }
        if (!ok || !end_of_line())
            return false;
        out.ops.push_back(std::move(op));
        return true;
    }

    bool run() {
        bool first = true;
        for (read r = next_line(); r != read::end; r = next_line()) {
            if (r == read::failed)
                return false;
            if (first && header == reg_header::required) {
                // The header is the first line itself: not after a blank
                // line or a comment.
                first = false;
                form = format_of_header(trim(rest));
                if (form == format::plain)
                    return fail(kNoHeader);
                continue;
            }
            skip_blanks();
            if (line_is_empty())
                continue;
            if (first) {
                first = false;
                form = format_of_header(trim(rest));
                if (form != format::plain)
                    continue;
            }
            const bool ok = rest.front() == '['                          ? key_line()
                            : rest.front() == '"' || rest.front() == '@' ? value_line()
                                                                         : false;
            if (!ok && error.message.empty())
                return fail("expected a [key] line or a \"name\"=value line");
            if (!ok)
                return false;
        }
        if (first && header == reg_header::required)
            return fail(kNoHeader);
        return true;
    }
};

} // namespace

bool reg_parse(std::string_view text, reg_file& out, reg_error& error, reg_header header) {
    out = {};
    error = {};
    reg_lines lines(text);
    parser p{lines, out, error};
    p.header = header;
    if (p.run())
        return true;
    out = {};
    return false;
}

} // namespace zel
