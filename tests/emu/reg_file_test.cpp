// The .reg parser: what good files give, and that every bad one is refused
// whole with the line and a reason; values written back parse to the same
// bytes.
#include "reg_file.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

using kind = reg_op::kind;
using bytes = std::vector<uint8_t>;

// REG_SZ bytes of ASCII text: UTF-16LE and a terminator.
bytes sz(const char* text) {
    bytes out;
    // Each char becomes one UTF-16 unit with a zero high byte, which is right for ASCII alone: the
    // two UTF-8 bytes of a character such as é would come out as two units. The loop stops at the
    // first NUL.
    for (; *text; ++text)
        out.insert(out.end(), {static_cast<uint8_t>(*text), 0});
    // The comma operator drops the iterator that insert returns and yields out. "hi" gives 68 00
    // 69 00 00 00, and an empty text gives just the two terminator bytes.
    return out.insert(out.end(), {0, 0}), out;
}

// One input and what its last op must hold. Rows for a key or a removal expect REG_NONE and no
// data, since such an op carries no value; the key rows also expect an empty name.
struct good_case {
    // Goes into SCOPED_TRACE, so a failure names the row it came from.
    const char* reading;
    const char* text;
    kind what;
    const char* key; // as reg_path::text() writes it
    // Holds the name with its escapes already resolved, as in q"n from "q\"n"; the default value,
    // written @, has the empty name.
    const char* name;
    // Does not depend on the data's length: hex(4) with five bytes is still REG_DWORD and keeps
    // all five.
    uint32_t type;
    // The bytes in stored order, so dword:0000000a is 0A 00 00 00. The character U+1F600 leaves
    // F600 once 10000 is taken off, which splits into the units D83D and DE00 and is listed as 3D
    // D8 00 DE.
    bytes data;
};

// clang-format off
// Each text's last op is the one checked.
const good_case kGood[] = {
    {"a dword in hex digits", "[HKEY_LOCAL_MACHINE\\A]\n\"N\"=dword:0000000a", kind::set_value,
     "HKEY_LOCAL_MACHINE\\A", "N", REG_DWORD, {10, 0, 0, 0}},
    {"the largest dword, digits in upper case", "[HKLM\\A]\n\"N\"=DWORD:FFFFFFFF",
     kind::set_value, "HKEY_LOCAL_MACHINE\\A", "N", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"a string becomes UTF-16LE with its terminator", "[HKCU\\A]\n\"N\"=\"ab\"",
     kind::set_value, "HKEY_CURRENT_USER\\A", "N", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
    {"escapes in the string and in the name",
     "[HKCU\\A]\n\"q\\\"n\"=\"\\\\x\\\"\\n\\t\"", kind::set_value, "HKEY_CURRENT_USER\\A",
     "q\"n", REG_SZ, {'\\', 0, 'x', 0, '"', 0, '\n', 0, '\t', 0, 0, 0}},
    {"a non-ASCII string takes surrogate pairs", "[HKCU\\A]\n\"N\"=\"\xC3\xA9\xF0\x9F\x98\x80\"",
     kind::set_value, "HKEY_CURRENT_USER\\A", "N", REG_SZ,
     {0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
    {"hex bytes continued over two lines", "[HKLM\\A]\n\"N\"=hex:01,02,\\\n    0a,ff",
     kind::set_value, "HKEY_LOCAL_MACHINE\\A", "N", REG_BINARY, {1, 2, 0x0A, 0xFF}},
    {"an empty hex list", "[HKLM\\A]\n\"N\"=hex:", kind::set_value, "HKEY_LOCAL_MACHINE\\A",
     "N", REG_BINARY, {}},
    {"hex(N) gives the type by number", "[HKLM\\A]\n\"N\"=hex(4):01,02,03,04,05",
     kind::set_value, "HKEY_LOCAL_MACHINE\\A", "N", REG_DWORD, {1, 2, 3, 4, 5}},
    {"a multi-string list, continued", "[HKLM\\A]\n\"N\"=multi_sz:\"a\",\\\n \"b\"",
     kind::set_value, "HKEY_LOCAL_MACHINE\\A", "N", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
    {"@ is the default value", "[HKLM\\A]\n@=\"x\"", kind::set_value, "HKEY_LOCAL_MACHINE\\A", "",
     REG_SZ, {'x', 0, 0, 0}},
    {"a comment after the value, blanks around '='",
     "REGEDIT4\n\n; header comment\n[HKLM\\A] ; key comment\n  \"N\" = dword:1 ; one",
     kind::set_value, "HKEY_LOCAL_MACHINE\\A", "N", REG_DWORD, {1, 0, 0, 0}},
    {"the version 5.00 header, CRLF line ends",
     "Windows Registry Editor Version 5.00\r\n[HKLM\\A]\r\n\"N\"=dword:2\r\n", kind::set_value,
     "HKEY_LOCAL_MACHINE\\A", "N", REG_DWORD, {2, 0, 0, 0}},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[HKLM\\A]", kind::create_key,
     "HKEY_LOCAL_MACHINE\\A", "", REG_NONE, {}},
    {"a key header alone creates the key", "[hkey_local_machine\\Drivers\\BuiltIn]",
     kind::create_key, "HKEY_LOCAL_MACHINE\\Drivers\\BuiltIn", "", REG_NONE, {}},
    {"a ']' inside a key name", "[HKLM\\a]b]", kind::create_key, "HKEY_LOCAL_MACHINE\\a]b", "",
     REG_NONE, {}},
    {"[-KEY] removes a key", "[-HKCU\\Old\\Sub]", kind::remove_key, "HKEY_CURRENT_USER\\Old\\Sub",
     "", REG_NONE, {}},
    {"\"N\"=- removes a value", "[HKCU\\A]\n\"N\"=-", kind::remove_value, "HKEY_CURRENT_USER\\A",
     "N", REG_NONE, {}},
    {"SQL in names and text is plain text",
     "[HKCU\\x'); DROP TABLE reg_keys; --]\n\"' OR 1=1 --\"=\"'); DELETE FROM reg_values; --\"",
     kind::set_value, "HKEY_CURRENT_USER\\x'); DROP TABLE reg_keys; --", "' OR 1=1 --", REG_SZ,
     sz("'); DELETE FROM reg_values; --")},
};
// clang-format on

TEST(RegFileParse, GoodInput) {
    for (const good_case& c : kGood) {
        SCOPED_TRACE(c.reading);
        reg_file f;
        reg_error e;
        // A failed ASSERT returns from the whole test, so rows after the first refused text are
        // not tried; the EXPECT checks below let the loop go on.
        ASSERT_TRUE(reg_parse(c.text, f, e)) << "line " << e.line << ": " << e.message;
        // back() on an empty vector is undefined, so this check has to come first.
        ASSERT_FALSE(f.ops.empty());
        const reg_op& op = f.ops.back();
        EXPECT_EQ(op.what, c.what);
        // text() writes the root in its long form whatever the input used: HKLM, and
        // hkey_local_machine in small letters, both give HKEY_LOCAL_MACHINE.
        EXPECT_EQ(op.key.text(), c.key);
        EXPECT_EQ(op.name, c.name);
        EXPECT_EQ(op.value.type, c.type);
        EXPECT_EQ(op.value.data, c.data);
    }
}

TEST(RegFileParse, KeepsOrderAndLines) {
    reg_file f;
    reg_error e;
    ASSERT_TRUE(reg_parse("REGEDIT4\n[HKLM\\A]\n\"x\"=hex:01,\\\n02\n\"y\"=dword:3\n", f, e));
    ASSERT_EQ(f.ops.size(), 3u);
    EXPECT_EQ(f.ops[0].line, 2);
    EXPECT_EQ(f.ops[1].line, 3);
    EXPECT_EQ(f.ops[2].line, 5) << "the continued line counts";
    EXPECT_EQ(f.ops[2].name, "y");
}

TEST(RegFileParse, Utf16File) {
    const std::u16string text = u"[HKLM\\A]\r\n\"N\"=\"\u00e9\"\r\n";
    std::string raw = "\xFF\xFE";
    // The byte-order mark FF FE announces little-endian units, so the low byte goes first. ASCII
    // characters put a zero byte after each letter, so raw has to be passed on as a std::string
    // with its length.
    for (char16_t u : text)
        raw += static_cast<char>(u & 0xFF), raw += static_cast<char>(u >> 8);
    reg_file f;
    reg_error e;
    ASSERT_TRUE(reg_parse(raw, f, e)) << e.message;
    ASSERT_EQ(f.ops.size(), 2u);
    // é is the one unit 00E9, stored as E9 00, and the quoted form adds the terminator 00 00.
    EXPECT_EQ(f.ops[1].value.data, (bytes{0xE9, 0, 0, 0}));
}

struct bad_case {
    const char* reading;
    const char* text;
    int line;
    const char* says; // part of the message
};

const bad_case kBad[] = {
    {"a value before any key", "\"N\"=dword:1", 1, "before any [key]"},
    {"an unknown root", "\n[HKEY_USERS\\A]", 2, "unknown root 'HKEY_USERS'"},
    {"an empty key name", "[HKLM\\A\\\\B]", 1, "empty key name"},
    {"a header without ']'", "[HKLM\\A", 1, "end with ']'"},
    {"text after the header", "[HKLM\\A] x", 1, "end with ']'"},
    {"a root removed", "[-HKLM]", 1, "root key cannot be removed"},
    {"a value under a removed key", "[-HKLM\\A]\n\"N\"=dword:1", 2, "removes"},
    {"nine dword digits", "[HKLM\\A]\n\"N\"=dword:000000001", 2, "1 to 8 hex digits"},
    {"a dword without digits", "[HKLM\\A]\n\"N\"=dword:", 2, "1 to 8 hex digits"},
    {"a dword with a sign", "[HKLM\\A]\n\"N\"=dword:-1", 2, "1 to 8 hex digits"},
    {"decimal text after the dword", "[HKLM\\A]\n\"N\"=dword:12z", 2, "unexpected text"},
    {"a missing '='", "[HKLM\\A]\n\"N\" dword:1", 2, "expected '='"},
    {"an unknown type", "[HKLM\\A]\n\"N\"=qword:1", 2, "unknown value"},
    {"an unterminated string", "[HKLM\\A]\n\"N\"=\"abc", 2, "closing '\"'"},
    {"an unterminated name", "[HKLM\\A]\n\"N=1", 2, "closing '\"'"},
    {"an unknown escape", "[HKLM\\A]\n\"N\"=\"C:\\dir\"", 2, "unknown escape '\\d'"},
    {"a bad hex byte", "[HKLM\\A]\n\"N\"=hex:01,zz", 2, "hex byte"},
    {"a three-digit hex byte", "[HKLM\\A]\n\"N\"=hex:012", 2, "hex byte"},
    {"a list ending in a comma", "[HKLM\\A]\n\"N\"=hex:01,\n", 2, "trailing '\\'"},
    {"an error on a continued line", "[HKLM\\A]\n\"N\"=hex:01,\\\n02,x1", 3, "hex byte"},
    {"a continuation past the end", "[HKLM\\A]\n\"N\"=hex:01,\\", 2, "past the end"},
    {"hex( without its ')'", "[HKLM\\A]\n\"N\"=hex(7:00", 2, "')'"},
    {"hex without ':'", "[HKLM\\A]\n\"N\"=hex 01", 2, "':' after hex"},
    {"a bare word", "[HKLM\\A]\nN=1", 2, "expected a [key] line"},
    {"the header line after the first line", "[HKLM\\A]\nREGEDIT4", 2, "expected a [key]"},
    {"bytes that are not UTF-8", "[HKLM\\A]\n\"N\"=\"\xC3\x28\"", 2, "not UTF-8"},
    {"a key name of 256 characters",
     "[HKLM\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa]",
     1, "longer than 255"},
};

TEST(RegFileParse, BadInputIsRefusedWhole) {
    for (const bad_case& c : kBad) {
        SCOPED_TRACE(c.reading);
        reg_file f;
        reg_error e;
        EXPECT_FALSE(reg_parse(c.text, f, e));
        EXPECT_EQ(e.line, c.line) << e.message;
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
        // Many rows open with a good [HKLM\A] line, so an op may have been read before the fault
        // is met; it must not be handed back.
        EXPECT_TRUE(f.ops.empty()) << "nothing of a bad file comes back";
    }
}

TEST(RegFileFormat, ValuesParseBackToTheSameBytes) {
    // The values include ones that a short form would change. The bytes 61 00 without a
    // terminator, written as "a", would come back as 61 00 00 00, and a REG_DWORD of three bytes
    // does not fit the dword: form, which gives four.
    const reg_value values[] = {
        {REG_DWORD, {0x10, 0, 0, 0x80}},
        {REG_SZ, {'a', 0, '"', 0, '\\', 0, '\n', 0, 0, 0}},
        {REG_SZ, {'a', 0}},                     // no terminator: written as hex(1)
        {REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}}, // text after the terminator
        {REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {REG_MULTI_SZ, {0, 0}},
        {REG_BINARY, {}},
        {REG_BINARY, {0, 0xFF, 0x7F}},
        {REG_DWORD, {1, 2, 3}}, // a dword of 3 bytes
        {0x12345678, {9}},
    };
    for (const reg_value& v : values) {
        const std::string line = "\"N\"=" + reg_value_text(v);
        SCOPED_TRACE(line);
        reg_file f;
        reg_error e;
        ASSERT_TRUE(reg_parse("[HKLM\\A]\n" + line, f, e)) << e.message;
        EXPECT_EQ(f.ops.back().value, v);
    }
}

} // namespace
} // namespace zel
