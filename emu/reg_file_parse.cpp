// The .reg parser (format in reg_file.h). It reads line by line; a value
// list that ends in a backslash pulls the next line in. Nothing is applied
// here: the ops come back only when the whole file is good.
#include "reg_file.h"

#include "registry_text.h"

#include <cctype>
#include <strings.h>

namespace zel {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trim_left(s);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Gives -1 for a character that is no hex digit, which is how hex_number finds the end of a
// number.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool is_format_header(std::string_view line) {
    return line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00";
}

// Physical lines of the text as UTF-8; UTF-16LE with its mark is converted
// line by line, so that a bad unit still has a line number.
bool split_lines(std::string_view text, std::vector<std::string>& lines, reg_error& error) {
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        std::u16string units;
        for (size_t i = 2; i + 1 < text.size(); i += 2)
            units += static_cast<char16_t>(static_cast<uint8_t>(text[i]) |
                                           (static_cast<uint8_t>(text[i + 1]) << 8));
        std::u16string_view rest(units);
        for (int line = 1;; ++line) {
            const size_t end = rest.find(u'\n');
            std::string out;
            if (!utf16_to_utf8(rest.substr(0, end), out)) {
                error = {line, "not UTF-16 text"};
                return false;
            }
            lines.push_back(std::move(out));
            if (end == std::u16string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
    } else {
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        for (;;) {
            const size_t end = text.find('\n');
            lines.emplace_back(text.substr(0, end));
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
    }
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return true;
}

struct parser {
    const std::vector<std::string>& lines;
    reg_file& out;
    reg_error& error;
    size_t index = 0;      // of the line being read
    std::string_view rest; // what is left of it
    bool have_key = false;
    bool key_removed = false;
    reg_path key;

    bool fail(std::string message) {
        error = {static_cast<int>(index + 1), std::move(message)};
        return false;
    }

    bool enter_line(size_t i) {
        index = i;
        rest = lines[i];
        std::u16string ignored;
        return utf8_to_utf16(rest, ignored) || fail("not UTF-8 text");
    }

    void skip_blanks() { rest = trim_left(rest); }
    bool at_end() const { return rest.empty() || rest.front() == ';'; }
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
        return at_end() || fail("unexpected text after the value: '" + std::string(rest) + "'");
    }

    // A trailing backslash continues a list on the next line.
    bool continuation() {
        while (trim(rest) == "\\") {
            if (index + 1 >= lines.size())
                return fail("the list goes on past the end of the file");
            if (!enter_line(index + 1))
                return false;
            skip_blanks();
        }
        return true;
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
            if (e != '\\' && e != '"' && e != 'n' && e != 't')
                return fail(std::string("unknown escape '\\") + (e ? std::string(1, e) : "") +
                            "' in a string (\\\\, \\\", \\n and \\t are known)");
            text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            rest.remove_prefix(1);
        }
        return fail("a string without its closing '\"'");
    }

    // 1 to `max` hex digits.
    bool hex_number(size_t max, uint32_t& value, const char* what) {
        size_t n = 0;
        value = 0;
        // Takes the whole run of digits before checking its length, so `hex:012` is refused
        // instead of being read as 01 with a stray 2. Digits shifted out of value do no harm,
        // since more than 8 always exceeds max.
        while (n < rest.size() && hex_digit(rest[n]) >= 0)
            value = (value << 4) | hex_digit(rest[n++]);
        if (n == 0 || n > max)
            return fail(what);
        rest.remove_prefix(n);
        return true;
    }

    // Items separated by commas, continued across lines; may be empty.
    template <typename Item> bool list(Item item) {
        skip_blanks();
        if (!continuation())
            return false;
        if (at_end())
            return true;
        for (;;) {
            if (!continuation() || !item())
                return false;
            skip_blanks();
            if (!consume(','))
                return true;
            skip_blanks();
        }
    }

    bool dword_value(reg_value& v) {
        uint32_t n = 0;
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
        return list([&] {
            uint32_t byte = 0;
            if (!hex_number(2, byte,
                            "expected a hex byte (a list continues on the next line "
                            "only after a trailing '\\')"))
                return false;
            v.data.push_back(static_cast<uint8_t>(byte));
            return true;
        });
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
        // The header ends at the first ']' that only blanks or a comment follow,
        // so that a key name may hold a ']' itself.
        size_t close = std::string_view::npos;
        for (size_t i = rest.find(']'); i != std::string_view::npos; i = rest.find(']', i + 1)) {
            const std::string_view after = trim_left(rest.substr(i + 1));
            if (after.empty() || after.front() == ';') {
                close = i;
                break;
            }
        }
        if (close == std::string_view::npos)
            return fail("a [key] line must end with ']' (or a comment after it)");
        reg_path path;
        std::string why;
        if (!parse_reg_path(rest.substr(0, close), path, why))
            return fail(why);
        if (remove && path.names.empty())
            return fail("a root key cannot be removed");
        out.ops.push_back({remove ? reg_op::kind::remove_key : reg_op::kind::create_key,
                           path,
                           {},
                           {},
                           static_cast<int>(index + 1)});
        key = path;
        have_key = true;
        key_removed = remove;
        return true;
    }

    bool value_line() {
        reg_op op{reg_op::kind::set_value, key, {}, {}, static_cast<int>(index + 1)};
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
        for (size_t i = 0; i < lines.size(); i = index + 1) {
            if (!enter_line(i))
                return false;
            skip_blanks();
            if (at_end())
                continue;
            const bool header_allowed = first;
            first = false;
            if (header_allowed && is_format_header(trim(rest)))
                continue;
            const bool ok = rest.front() == '['                          ? key_line()
                            : rest.front() == '"' || rest.front() == '@' ? value_line()
                                                                         : false;
            if (!ok && error.message.empty())
                return fail("expected a [key] line or a \"name\"=value line");
            if (!ok)
                return false;
        }
        return true;
    }
};

} // namespace

bool reg_parse(std::string_view text, reg_file& out, reg_error& error) {
    out = {};
    error = {};
    std::vector<std::string> lines;
    if (!split_lines(text, lines, error))
        return false;
    parser p{lines, out, error};
    if (p.run())
        return true;
    out = {};
    return false;
}

} // namespace zel
