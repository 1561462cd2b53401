// The .reg parser: what good files give, in every form the platform's
// editors write, and that every bad one is refused whole with the line and
// a reason; files that are not regular or too large are not read; values
// written back parse to the same bytes.
#include "emu/regfile/reg_file.h"

#include "platform/registry_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

// Failures show a value as its .reg text.
void PrintTo(const reg_value& v, std::ostream* os) {
    *os << reg_value_text(v);
}

namespace {

using namespace std::literals;
using kind = reg_op::kind;
using bytes = std::vector<uint8_t>;

// REG_SZ bytes of ASCII text: UTF-16LE and a terminator.
bytes sz(std::string_view text) {
    bytes out;
    // The loop runs by the view's length, so a NUL inside the text would be kept as a 00 00 unit
    // and not end it. Chars are widened one by one, so the text has to be ASCII.
    for (char c : text)
        out.insert(out.end(), {static_cast<uint8_t>(c), 0});
    // insert returns an iterator, which the comma operator drops in favour of out. "hi" becomes 68
    // 00 69 00 00 00.
    return out.insert(out.end(), {0, 0}), out;
}

// Pairs a text with the op it must end in. Where that op creates or removes a key, or removes a
// value, the row expects REG_NONE and no data, because nothing is stored by it.
struct good_case {
    const char* reading;
    std::string_view text;
    kind what;
    const char* key; // as reg_path::text() writes it
    // The empty name stands both for the default value, written @, and for ops on a key, which
    // have no value name; the op's kind tells them apart.
    const char* name;
    uint32_t type;
    // What is kept after the header's rules are applied, not always the bytes listed in the text.
    // Under REGEDIT4, hex(2):41 is one 8-bit character and is kept as 41 00 with no terminator
    // added. Under version 5.00, hex(2):25,00,50,00 is already UTF-16 and gains 00 00. Without a
    // header the same four bytes stay four.
    bytes data;
};

// The path as text() writes it, so rows that spell the root HKLM expect this long form too.
constexpr const char* kA = "HKEY_LOCAL_MACHINE\\A";

// clang-format off
// Each text's last op is the one checked.
const good_case kGood[] = {
    // Values of each form.
    {"a dword in hex digits", "[HKEY_LOCAL_MACHINE\\A]\n\"N\"=dword:0000000a", kind::set_value,
     kA, "N", REG_DWORD, {10, 0, 0, 0}},
    {"the largest dword, digits in upper case", "[HKLM\\A]\n\"N\"=DWORD:FFFFFFFF",
     kind::set_value, kA, "N", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"blanks after dword:", "[HKLM\\A]\n\"N\"=dword: \t0000000b", kind::set_value, kA, "N",
     REG_DWORD, {11, 0, 0, 0}},
    {"a string becomes UTF-16LE with its terminator", "[HKCU\\A]\n\"N\"=\"ab\"",
     kind::set_value, "HKEY_CURRENT_USER\\A", "N", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
    {"escapes in the string and in the name",
     "[HKCU\\A]\n\"q\\\"n\"=\"\\\\x\\\"\\n\\r\\t\"", kind::set_value, "HKEY_CURRENT_USER\\A",
     "q\"n", REG_SZ, {'\\', 0, 'x', 0, '"', 0, '\n', 0, '\r', 0, '\t', 0, 0, 0}},
    {"'#' and ';' inside strings are text", "[HKCU\\A]\n\"#N\"=\"# x ; y\" ; a comment",
     kind::set_value, "HKEY_CURRENT_USER\\A", "#N", REG_SZ, sz("# x ; y")},
    {"a non-ASCII string takes surrogate pairs", "[HKCU\\A]\n\"N\"=\"\xC3\xA9\xF0\x9F\x98\x80\"",
     kind::set_value, "HKEY_CURRENT_USER\\A", "N", REG_SZ,
     {0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
    {"an empty hex list", "[HKLM\\A]\n\"N\"=hex:", kind::set_value, kA, "N", REG_BINARY, {}},
    {"hex(N) gives the type by number", "[HKLM\\A]\n\"N\"=hex(4):01,02,03,04,05",
     kind::set_value, kA, "N", REG_DWORD, {1, 2, 3, 4, 5}},
    {"HEX( in upper case", "[HKLM\\A]\n\"N\"=HEX(2):41,00,00,00", kind::set_value, kA, "N",
     REG_EXPAND_SZ, {0x41, 0, 0, 0}},
    {"a multi-string list, continued", "[HKLM\\A]\n\"N\"=multi_sz:\"a\",\\\n \"b\"",
     kind::set_value, kA, "N", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
    {"@ is the default value", "[HKLM\\A]\n@ = \"x\"", kind::set_value, kA, "", REG_SZ,
     {'x', 0, 0, 0}},

    // The header decides what the string types' hex data is.
    {"REGEDIT4: hex(2) data is 8-bit text, kept as UTF-16",
     "REGEDIT4\n[HKLM\\A]\n\"E\"=hex(2):25,50,41,54,48,25,00", kind::set_value, kA, "E",
     REG_EXPAND_SZ, sz("%PATH%")},
    {"REGEDIT4: hex(7) data too, each string and the list's end",
     "REGEDIT4\n[HKLM\\A]\n\"M\"=hex(7):61,00,62,63,00,00", kind::set_value, kA, "M",
     REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}},
    {"REGEDIT4: hex(1) data too", "REGEDIT4\n[HKLM\\A]\n\"S\"=hex(1):68,69,00",
     kind::set_value, kA, "S", REG_SZ, sz("hi")},
    {"REGEDIT4: 8-bit text is UTF-8, like the file", "REGEDIT4\n[HKLM\\A]\n\"S\"=hex(2):c3,a9,00",
     kind::set_value, kA, "S", REG_EXPAND_SZ, {0xE9, 0, 0, 0}},
    {"REGEDIT4: no terminator is added", "REGEDIT4\n[HKLM\\A]\n\"S\"=hex(2):41",
     kind::set_value, kA, "S", REG_EXPAND_SZ, {'A', 0}},
    {"REGEDIT4: a continued list converts whole",
     "REGEDIT4\n[HKLM\\A]\n\"E\"=hex(2):25,50,\\\n  41,54,48,25,00", kind::set_value, kA, "E",
     REG_EXPAND_SZ, sz("%PATH%")},
    {"REGEDIT4: binary data stays bytes", "REGEDIT4\n[HKLM\\A]\n\"B\"=hex:25,50,00",
     kind::set_value, kA, "B", REG_BINARY, {0x25, 0x50, 0}},
    {"REGEDIT4: hex(4) stays bytes", "REGEDIT4\n[HKLM\\A]\n\"D\"=hex(4):01,02,03,04",
     kind::set_value, kA, "D", REG_DWORD, {1, 2, 3, 4}},
    {"version 5.00: hex(2) data is the UTF-16 bytes as they are",
     "Windows Registry Editor Version 5.00\n[HKLM\\A]\n\"E\"=hex(2):25,00,50,00,00,00",
     kind::set_value, kA, "E", REG_EXPAND_SZ, {0x25, 0, 0x50, 0, 0, 0}},
    {"no header: hex(7) data as it is", "[HKLM\\A]\n\"M\"=hex(7):61,00,00,00,00,00",
     kind::set_value, kA, "M", REG_MULTI_SZ, {0x61, 0, 0, 0, 0, 0}},
    {"version 5.00: a hex(2) string without its NUL is given one",
     "Windows Registry Editor Version 5.00\n[HKLM\\A]\n\"E\"=hex(2):25,00,50,00",
     kind::set_value, kA, "E", REG_EXPAND_SZ, {0x25, 0, 0x50, 0, 0, 0}},
    {"version 5.00: a hex(7) list without its last NUL is given one",
     "Windows Registry Editor Version 5.00\n[HKLM\\A]\n\"M\"=hex(7):61,00,00,00,62,00",
     kind::set_value, kA, "M", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0}},
    {"no header: a hex(2) string without its NUL stays as it is",
     "[HKLM\\A]\n\"E\"=hex(2):25,00,50,00", kind::set_value, kA, "E", REG_EXPAND_SZ,
     {0x25, 0, 0x50, 0}},
    {"version 5.00: hex(1) and odd sizes stay as they are",
     "Windows Registry Editor Version 5.00\n[HKLM\\A]\n\"S\"=hex(1):41,00\n\"E\"=hex(2):41",
     kind::set_value, kA, "E", REG_EXPAND_SZ, {0x41}},

    // Comments, blank lines and continued lists.
    {"a comment after the value, blanks around '='",
     "REGEDIT4\n\n; header comment\n[HKLM\\A] ; key comment\n  \"N\" = dword:1 ; one",
     kind::set_value, kA, "N", REG_DWORD, {1, 0, 0, 0}},
    {"comment lines may start with '#'", "REGEDIT4\n# by hand\n[HKLM\\A]\n  # indented\n"
     "\"N\"=dword:1", kind::set_value, kA, "N", REG_DWORD, {1, 0, 0, 0}},
    {"a '#' comment before the header", "# by hand\nREGEDIT4\n[HKLM\\A]", kind::create_key, kA,
     "", REG_NONE, {}},
    {"hex bytes continued over two lines", "[HKLM\\A]\n\"N\"=hex:01,02,\\\n    0a,ff",
     kind::set_value, kA, "N", REG_BINARY, {1, 2, 0x0A, 0xFF}},
    {"a ';' comment line inside a continued list", "[HKLM\\A]\n\"N\"=hex:01,\\\n; between\n  02",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"a '#' comment line inside a continued list", "[HKLM\\A]\n\"N\"=hex:01,\\\n  # between\n02",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"blank lines inside a continued list", "[HKLM\\A]\n\"N\"=hex:01,\\\n\n  \t\n  02",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"a comment after the continuing '\\'", "[HKLM\\A]\n\"N\"=hex:01,\\ ; more below\n  02",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"a line of '\\' alone goes on", "[HKLM\\A]\n\"N\"=hex:01,\\\n  \\\n  02", kind::set_value,
     kA, "N", REG_BINARY, {1, 2}},
    {"a list that starts on the next line", "[HKLM\\A]\n\"N\"=hex:\\\n  01,02", kind::set_value,
     kA, "N", REG_BINARY, {1, 2}},
    {"a comment after a continued list's last byte", "[HKLM\\A]\n\"N\"=hex:01,\\\n  02 ; end",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"a trailing comma ends a hex list", "[HKLM\\A]\n\"N\"=hex:01,02,", kind::set_value, kA, "N",
     REG_BINARY, {1, 2}},
    {"a trailing comma and a comment", "[HKLM\\A]\n\"N\"=hex:01,02, ; end\n", kind::set_value, kA,
     "N", REG_BINARY, {1, 2}},
    {"a trailing comma ends a multi-string list", "[HKLM\\A]\n\"N\"=multi_sz:\"a\",",
     kind::set_value, kA, "N", REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0}},
    {"'\\' as the file's last byte ends the list", "[HKLM\\A]\n\"N\"=hex:01,02,\\",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"the file ends after a continuing '\\' and a blank line", "[HKLM\\A]\n\"N\"=hex:01,\\\n\n",
     kind::set_value, kA, "N", REG_BINARY, {1}},

    // Line ends.
    {"the version 5.00 header, CRLF line ends",
     "Windows Registry Editor Version 5.00\r\n[HKLM\\A]\r\n\"N\"=dword:2\r\n", kind::set_value,
     kA, "N", REG_DWORD, {2, 0, 0, 0}},
    {"CR-only line ends", "REGEDIT4\r[HKLM\\A]\r\"N\"=dword:3\r", kind::set_value, kA, "N",
     REG_DWORD, {3, 0, 0, 0}},
    {"CR-only line ends in a continued list", "[HKLM\\A]\r\"N\"=hex:01,\\\r\r  02\r",
     kind::set_value, kA, "N", REG_BINARY, {1, 2}},
    {"mixed line ends", "[HKLM\\A]\r\n\r\"N\"=dword:4\n\r\n", kind::set_value, kA, "N",
     REG_DWORD, {4, 0, 0, 0}},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[HKLM\\A]", kind::create_key, kA, "", REG_NONE, {}},

    // Keys and removals.
    {"a key header alone creates the key", "[hkey_local_machine\\Drivers\\BuiltIn]",
     kind::create_key, "HKEY_LOCAL_MACHINE\\Drivers\\BuiltIn", "", REG_NONE, {}},
    {"a key name ending in two backslashes", "[HKLM\\A\\B\\\\]", kind::create_key,
     "HKEY_LOCAL_MACHINE\\A\\B", "", REG_NONE, {}},
    {"a key name ending in one backslash", "[HKCU\\A\\]", kind::create_key,
     "HKEY_CURRENT_USER\\A", "", REG_NONE, {}},
    {"a root alone", "[HKEY_CURRENT_USER]", kind::create_key, "HKEY_CURRENT_USER", "", REG_NONE,
     {}},
    {"a ']' inside a key name", "[HKLM\\a]b]", kind::create_key, "HKEY_LOCAL_MACHINE\\a]b", "",
     REG_NONE, {}},
    {"[-KEY] removes a key", "[-HKCU\\Old\\Sub]", kind::remove_key, "HKEY_CURRENT_USER\\Old\\Sub",
     "", REG_NONE, {}},
    {"\"N\"=- removes a value", "[HKCU\\A]\n\"N\"=-", kind::remove_value, "HKEY_CURRENT_USER\\A",
     "N", REG_NONE, {}},
    {"@=- removes the default value", "[HKCU\\A]\n@=-", kind::remove_value,
     "HKEY_CURRENT_USER\\A", "", REG_NONE, {}},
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
        // The error's line and message are printed here because a good text that is refused leaves
        // no op to look at. ASSERT ends the test at that row.
        ASSERT_TRUE(reg_parse(c.text, f, e)) << "line " << e.line << ": " << e.message;
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(f.ops.empty());
        const reg_op& op = f.ops.back();
        EXPECT_EQ(op.what, c.what);
        // An op does not carry its path as text: the paths are kept in f.keys, and key_of() finds
        // the one that belongs to this op. The op therefore has to be looked up in the same
        // reg_file it came from.
        EXPECT_EQ(f.key_of(op).text(), c.key);
        EXPECT_EQ(op.name, c.name);
        // Type and data are compared as one reg_value, so that a mismatch is printed through
        // PrintTo as two .reg texts instead of raw bytes.
        EXPECT_EQ(op.value, (reg_value{c.type, c.data}));
    }
}

// The number between the brackets is hexadecimal, in either case and with leading zeros up to
// eight digits: b, B and 0000000b are all 11. Numbers without a named type, up to ffffffff, are
// kept as they are and not refused.
TEST(RegFileParse, HexTypesByNumber) {
    const struct {
        const char* number;
        uint32_t type;
    } cases[] = {
        {"0", REG_NONE},   {"1", REG_SZ},       {"2", REG_EXPAND_SZ},
        {"3", REG_BINARY}, {"4", REG_DWORD},    {"5", 5},
        {"6", 6},          {"7", REG_MULTI_SZ}, {"8", 8},
        {"9", 9},          {"a", 10},           {"b", 11},
        {"B", 11},         {"0000000b", 11},    {"ffffffff", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        // The header is part of what is tested. Under REGEDIT4 the data of hex(1) would be read as
        // 8-bit text, and 01,00 would turn into 01 00 00 00 instead of staying two bytes.
        const std::string text = "Windows Registry Editor Version 5.00\n[HKLM\\A]\n\"N\"=hex(" +
                                 std::string(c.number) + "):01,00";
        SCOPED_TRACE(text);
        reg_file f;
        reg_error e;
        ASSERT_TRUE(reg_parse(text, f, e)) << e.message;
        // The string types that end in a NUL are given it.
        const bool given_nul = c.type == REG_EXPAND_SZ || c.type == REG_MULTI_SZ;
        // The bytes 01 00 are one UTF-16 unit with no NUL after it, so types 2 and 7 grow to 01 00
        // 00 00. REG_SZ is a string type as well but is left at two bytes.
        EXPECT_EQ(f.ops.back().value,
                  (reg_value{c.type, given_nul ? std::vector<uint8_t>{1, 0, 0, 0}
                                               : std::vector<uint8_t>{1, 0}}));
    }
}

// A file a person imports begins with its header on its first line, as
// the platform's editor requires; the handset's own files need none.
TEST(RegFileParse, AHeaderRequiredIsTheFirstLine) {
    const struct {
        const char* text;
        // Whether the text passes when a header is required. A byte-order mark may stand before
        // the header, but a blank line or a comment may not, and version 4.00 does not count as a
        // header.
        bool taken;
    } cases[] = {
        {"REGEDIT4\n[HKLM\\A]", true},
        {"Windows Registry Editor Version 5.00\r\n\r\n[HKLM\\A]", true},
        {"\xEF\xBB\xBFWindows Registry Editor Version 5.00\n[HKLM\\A]", true},
        {"[HKLM\\A]\n\"N\"=dword:1", false},
        {"\nREGEDIT4\n[HKLM\\A]", false},
        {"; a comment\nREGEDIT4\n[HKLM\\A]", false},
        {"Windows Registry Editor Version 4.00\n[HKLM\\A]", false},
        {"", false},
    };
    for (const auto& c : cases) {
        reg_file f;
        reg_error e;
        EXPECT_EQ(reg_parse(c.text, f, e, reg_header::required), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_EQ(e.line, 1) << c.text;
            EXPECT_NE(e.message.find("does not begin with its header"), std::string::npos)
                << e.message;
        }
        // The same text is read again without the demand for a header. Rows that were taken have
        // to parse here as well; for the others this check asks nothing, whichever way the parser
        // decides.
        EXPECT_TRUE(reg_parse(c.text, f, e) || !c.taken) << c.text;
    }
}

TEST(RegFileParse, KeepsOrderLinesAndEachKeyOnce) {
    reg_file f;
    reg_error e;
    ASSERT_TRUE(
        reg_parse("REGEDIT4\r[HKLM\\A]\r\"x\"=hex:01,\\\r02\r\"y\"=dword:3\r[HKLM\\B]\r", f, e));
    // Two keys and two values; the header makes no op.
    ASSERT_EQ(f.ops.size(), 4u);
    EXPECT_EQ(f.ops[0].line, 2);
    EXPECT_EQ(f.ops[1].line, 3);
    EXPECT_EQ(f.ops[2].line, 5) << "the continued line counts";
    EXPECT_EQ(f.ops[2].name, "y");
    EXPECT_EQ(f.ops[3].line, 6);
    // Four ops but two paths, A and B: the ops for x and y refer to the entry made by their key
    // line, which the two comparisons below confirm.
    ASSERT_EQ(f.keys.size(), 2u) << "values share their key's path";
    EXPECT_EQ(f.ops[1].key, f.ops[0].key);
    EXPECT_EQ(f.ops[2].key, f.ops[0].key);
}

// Builds the bytes of a little-endian UTF-16 file: the mark FF FE, then each unit with its low
// byte first. Units are copied without a check, and the result holds zero bytes, so it must be
// handled by its length and not as a C string.
std::string utf16le(std::u16string_view text) {
    std::string raw = "\xFF\xFE";
    for (char16_t u : text)
        raw += static_cast<char>(u & 0xFF), raw += static_cast<char>(u >> 8);
    return raw;
}

TEST(RegFileParse, Utf16File) {
    const struct {
        const char* reading;
        std::u16string text;
        // The value of the last op. The two hex(2) rows reach the same four bytes by different
        // ways: the version 5.00 text lists all of 41 00 00 00 over two lines, while the REGEDIT4
        // text lists 41 and 00 as two 8-bit characters, each widened to two bytes. The header
        // decides this, not the encoding of the file.
        reg_value last;
    } cases[] = {
        {"CRLF line ends",
         u"Windows Registry Editor Version 5.00\r\n[HKLM\\A]\r\n\"N\"=\"\u00e9\"\r\n",
         {REG_SZ, {0xE9, 0, 0, 0}}},
        {"CR-only line ends, hex(2) as it is",
         u"Windows Registry Editor Version 5.00\r[HKLM\\A]\r\"E\"=hex(2):41,00,\\\r  00,00",
         {REG_EXPAND_SZ, {0x41, 0, 0, 0}}},
        {"a REGEDIT4 header still means 8-bit data",
         u"REGEDIT4\n[HKLM\\A]\n\"E\"=hex(2):41,00",
         {REG_EXPAND_SZ, {0x41, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        reg_file f;
        reg_error e;
        // The line number is printed with the message, since a mistake in reading the units would
        // most likely show as an error at some line of the decoded text.
        ASSERT_TRUE(reg_parse(utf16le(c.text), f, e)) << e.line << ": " << e.message;
        EXPECT_EQ(f.ops.back().value, c.last);
    }
}

TEST(RegFileParse, KeysUpToTheDepthLimit) {
    std::string path = "HKLM";
    // Adds kMaxKeyDepth names below the root. The root itself is not counted, which is why
    // names.size() must equal the limit exactly.
    for (size_t i = 0; i < kMaxKeyDepth; ++i)
        path += "\\k";
    reg_file f;
    reg_error e;
    ASSERT_TRUE(reg_parse("[" + path + "]\n\"N\"=dword:1", f, e)) << e.message;
    EXPECT_EQ(f.keys.back().names.size(), kMaxKeyDepth);
    EXPECT_FALSE(reg_parse("\n[" + path + "\\k]", f, e));
    EXPECT_EQ(e.line, 2);
    // The message gives the depth that was asked for, the limit plus one. The 513 is written out,
    // so it has to change together with kMaxKeyDepth.
    EXPECT_NE(e.message.find("513 levels deep"), std::string::npos) << e.message;
}

struct bad_case {
    const char* reading;
    // A view, because some rows hold NUL bytes. Those rows need the sv suffix: without it the
    // length is taken up to the first NUL, and "[HKLM\a\0b]" would shrink to "[HKLM\a" and fail
    // for lack of a ']' instead.
    std::string_view text;
    int line;
    // Bytes that cannot be shown are expected in escaped form: the escape byte 1B appears in the
    // message as the four characters \x1b, and a NUL as \x00.
    const char* says; // part of the message
};

// clang-format off
const bad_case kBad[] = {
    {"a value before any key", "\"N\"=dword:1", 1, "before any [key]"},
    {"an unknown root", "\n[HKEY_USERS\\A]", 2, "unknown root 'HKEY_USERS'"},
    {"an empty key name", "[HKLM\\A\\\\B]", 1, "empty key name"},
    {"a header without ']'", "[HKLM\\A", 1, "end with ']'"},
    {"text after the header", "[HKLM\\A] x", 1, "end with ']'"},
    {"a root removed", "[-HKLM]", 1, "root key cannot be removed"},
    {"a value under a removed key", "[-HKLM\\A]\n\"N\"=dword:1", 2, "removes"},
    {"a NUL byte in a key name", "[HKLM\\a\0b]"sv, 1, "'a\\x00b' holds a NUL byte"},
    {"a NUL byte in a value name", "[HKLM\\A]\n\"a\0b\"=dword:1"sv, 2, "holds a NUL byte"},
    {"nine dword digits", "[HKLM\\A]\n\"N\"=dword:000000001", 2, "1 to 8 hex digits"},
    {"a dword without digits", "[HKLM\\A]\n\"N\"=dword:", 2, "1 to 8 hex digits"},
    {"a dword with a sign", "[HKLM\\A]\n\"N\"=dword:-1", 2, "1 to 8 hex digits"},
    {"decimal text after the dword", "[HKLM\\A]\n\"N\"=dword:12z", 2, "unexpected text"},
    {"'#' is no comment after a value", "[HKLM\\A]\n\"N\"=dword:1 # one", 2, "unexpected text"},
    {"control bytes echoed escaped", "[HKLM\\A]\n\"N\"=dword:1\x1b[2J", 2, "'\\x1b[2J'"},
    {"a missing '='", "[HKLM\\A]\n\"N\" dword:1", 2, "expected '='"},
    {"an unknown type", "[HKLM\\A]\n\"N\"=qword:1", 2, "unknown value"},
    {"an unterminated string", "[HKLM\\A]\n\"N\"=\"abc", 2, "closing '\"'"},
    {"an unterminated name", "[HKLM\\A]\n\"N=1", 2, "closing '\"'"},
    {"an unknown escape", "[HKLM\\A]\n\"N\"=\"C:\\dir\"", 2, "unknown escape '\\d'"},
    {"a bad hex byte", "[HKLM\\A]\n\"N\"=hex:01,zz", 2, "hex byte"},
    {"a three-digit hex byte", "[HKLM\\A]\n\"N\"=hex:012", 2, "hex byte"},
    {"an empty item in a list", "[HKLM\\A]\n\"N\"=hex:01,,02", 2, "hex byte"},
    {"two commas ending a list", "[HKLM\\A]\n\"N\"=hex:01,,", 2, "hex byte"},
    {"bytes after a continuing '\\' on its line", "[HKLM\\A]\n\"N\"=hex:01,\\ 02", 2, "hex byte"},
    {"an error on a continued line", "[HKLM\\A]\n\"N\"=hex:01,\\\n02,x1", 3, "hex byte"},
    {"an error past a comment line in a list", "[HKLM\\A]\n\"N\"=hex:01,\\\n; c\n zz", 4,
     "hex byte"},
    {"a continued list that runs into a value", "[HKLM\\A]\n\"N\"=hex:01,\\\n\n\"O\"=dword:1", 4,
     "hex byte"},
    {"a list going on without its '\\'", "[HKLM\\A]\n\"N\"=hex:01,\n02", 3, "expected a [key]"},
    {"an error after CR-only line ends names its line", "REGEDIT4\r[HKLM\\A]\r\r\"N\"=dword:x",
     4, "1 to 8 hex digits"},
    {"hex( without its ')'", "[HKLM\\A]\n\"N\"=hex(7:00", 2, "')'"},
    {"a type number of nine digits", "[HKLM\\A]\n\"N\"=hex(000000001):00", 2, "1 to 8 hex"},
    {"hex without ':'", "[HKLM\\A]\n\"N\"=hex 01", 2, "':' after hex"},
    {"REGEDIT4 string data that is not UTF-8", "REGEDIT4\n[HKLM\\A]\n\"E\"=hex(2):ff,00", 3,
     "not UTF-8"},
    {"REGEDIT4 string data named at the value's first line",
     "REGEDIT4\n[HKLM\\A]\n\"E\"=hex(7):41,\\\n  ff,00", 3, "8-bit text"},
    {"a bare word", "[HKLM\\A]\nN=1", 2, "expected a [key] line"},
    {"the header line after the first line", "[HKLM\\A]\nREGEDIT4", 2, "expected a [key]"},
    {"bytes that are not UTF-8", "[HKLM\\A]\n\"N\"=\"\xC3\x28\"", 2, "not UTF-8"},
    {"UTF-16 big-endian", "\xFE\xFF\0[\0H"sv, 1, "big-endian"},
    {"UTF-16 with an odd byte at its end", "\xFF\xFE;\0\n\0x"sv, 2, "odd number of bytes"},
    {"UTF-16 with a lone surrogate", "\xFF\xFE;\0\n\0\x00\xD8"sv, 2, "not UTF-16"},
    {"a key name of 256 characters",
     "[HKLM\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa]",
     1, "longer than 255"},
};
// clang-format on

TEST(RegFileParse, BadInputIsRefusedWhole) {
    for (const bad_case& c : kBad) {
        SCOPED_TRACE(c.reading);
        reg_file f;
        reg_error e;
        // Called without reg_header::required, so rows that have no header are refused for their
        // own fault and not for the missing header.
        EXPECT_FALSE(reg_parse(c.text, f, e));
        EXPECT_EQ(e.line, c.line) << e.message;
        // A part of the message is enough, but it must be there: a text refused for another reason
        // than the one meant would otherwise pass.
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
        // Both lists have to be empty. Many rows begin with a good key line, whose path and op may
        // already have been read when the fault turns up.
        EXPECT_TRUE(f.ops.empty() && f.keys.empty()) << "nothing of a bad file comes back";
    }
}

// Gives each test a directory of its own. GoogleTest builds a new fixture object for every TEST_F,
// so dir is made before the test body runs and files of one test are not seen by another.
class RegFileRead : public testing::Test {
  protected:
    // The one-line error of reading `path`, which must be refused.
    std::string refusal(const std::string& path) {
        reg_file f;
        std::string error;
        // EXPECT is used throughout because ASSERT returns without a value and does not compile in
        // a function that returns a string. The caller gets the error text even after a failed
        // check.
        EXPECT_FALSE(reg_read_file(path, f, error));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // rfind with position 0 can match at the very start alone, so this asks that the error
        // begins with the path and a colon. The form holds for errors of opening as well as for
        // errors of parsing.
        EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        return error;
    }
    std::string dir = test::temp_dir("zel-reg-read");
    // The destructor runs after the body even when an ASSERT has left it early, so the directory
    // is removed in that case too.
    ~RegFileRead() override { test::remove_tree(dir); }
};

TEST_F(RegFileRead, OnlyRegularFiles) {
    // A plain blocking open of a FIFO for reading waits until a writer comes, and none does here.
    // If the reader lost its care for this, the test would hang and not fail.
    ASSERT_EQ(mkfifo((dir + "/fifo.reg").c_str(), 0600), 0);
    // /dev/zero never reaches an end, so it must be turned away by its kind before any attempt to
    // read it whole. The link shows that the kind of the target is what counts.
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.reg").c_str()), 0);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {dir, "a directory, not a regular file"},
        {dir + "/fifo.reg", "a FIFO, not a regular file"}, // with no writer: not waited for
        {"/dev/zero", "a character device, not a regular file"},
        {dir + "/zero.reg", "a character device"}, // through a link
        {dir + "/missing.reg", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // refusal() has already checked that the file was refused, and that the error is one line
        // starting with the path; what is left is the reason.
        const std::string error = refusal(c.path);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(RegFileRead, AtMostTheSizeLimit) {
    const std::string at_limit = dir + "/at_limit.reg";
    std::string text = "REGEDIT4\n[HKLM\\A]\n\"N\"=dword:1\n";
    // Pads the text to exactly the limit. It ended in a line feed, so the padding forms a fourth
    // line that starts with ';' and adds no op.
    text.resize(kMaxRegFileBytes, ';'); // the last line a long comment
    test::write_file(at_limit, text);
    reg_file f;
    std::string error;
    EXPECT_TRUE(reg_read_file(at_limit, f, error)) << error;
    // The key and the value N: the file was read in full and the long comment changed nothing.
    EXPECT_EQ(f.ops.size(), 2u);

    const std::string over = dir + "/over.reg";
    test::write_file(over, "");
    // Stretches the empty file to one byte over the limit without writing its content. Its bytes
    // read as zeros, so the check below looks for the size as the reason, not merely for a
    // refusal.
    ASSERT_EQ(truncate(over.c_str(), kMaxRegFileBytes + 1), 0);
    // The limit is spelled out in this text, so it has to follow a change of kMaxRegFileBytes.
    EXPECT_NE(refusal(over).find("larger than 4 MiB"), std::string::npos);
}

TEST_F(RegFileRead, NamesTheLine) {
    test::write_file(dir + "/bad.reg", "REGEDIT4\r\n[HKLM\\A]\r\n\"N\"=dword:x\r\n");
    // The one place where the whole error is compared: path, line and message, joined by colons.
    EXPECT_EQ(refusal(dir + "/bad.reg"), dir + "/bad.reg:3: dword: takes 1 to 8 hex digits");
}

TEST(RegFileFormat, ValuesParseBackToTheSameBytes) {
    const struct {
        reg_value value;
        // The exact text expected, since a value can survive the round trip in more than one form.
        // The bytes 10 00 00 80 are the number 80000010 in little-endian order. Three bytes make
        // no full dword, so that value falls back to hex(4), and a string without its terminator
        // falls back to hex(1), because quotes would add one.
        const char* text; // as written
    } cases[] = {
        {{REG_DWORD, {0x10, 0, 0, 0x80}}, "dword:80000010"},
        {{REG_SZ, {'a', 0, '"', 0, '\\', 0, 0, 0}}, "\"a\\\"\\\\\""},
        // The platform's editor reads no \t, \n or \r: such text is its bytes.
        {{REG_SZ, {'a', 0, '\n', 0, '\r', 0, '\t', 0, 0, 0}},
         "hex(1):61,00,0a,00,0d,00,09,00,00,00"},
        {{REG_SZ, {'a', 0}}, "hex(1):61,00"}, // no terminator
        {{REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}}, "hex(1):61,00,00,00,62,00,00,00"},
        {{REG_SZ, {0x1B, 0, '[', 0, 0, 0}}, "hex(1):1b,00,5b,00,00,00"}, // a terminal escape
        {{REG_EXPAND_SZ, sz("%P%")}, "hex(2):25,00,50,00,25,00,00,00"},
        {{REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
         "hex(7):61,00,00,00,62,00,00,00,00,00"},
        {{REG_MULTI_SZ, {0, 0}}, "hex(7):00,00"},
        {{REG_BINARY, {}}, "hex:"},
        {{REG_BINARY, {0, 0xFF, 0x7F}}, "hex:00,ff,7f"},
        {{REG_DWORD, {1, 2, 3}}, "hex(4):01,02,03"}, // a dword of 3 bytes
        {{REG_NONE, {}}, "hex(0):"},
        {{11, {1, 0, 0, 0, 0, 0, 0, 0}}, "hex(b):01,00,00,00,00,00,00,00"},
        {{0x12345678, {9}}, "hex(12345678):09"},
    };
    for (const auto& c : cases) {
        const std::string line = "\"N\"=" + reg_value_text(c.value);
        SCOPED_TRACE(line);
        EXPECT_EQ(reg_value_text(c.value), c.text);
        // Tried without a header and with version 5.00, which both take hex string data as UTF-16.
        // The added NUL of version 5.00 does no harm, as the type 2 and 7 values here already end
        // in one. REGEDIT4 is left out: it would widen hex(7):00,00 to four bytes.
        for (const char* header : {"", "Windows Registry Editor Version 5.00\n"}) {
            reg_file f;
            reg_error e;
            // The s suffix makes the middle part a std::string; adding a plain literal to the
            // const char* header would not compile.
            ASSERT_TRUE(reg_parse(header + "[HKLM\\A]\n"s + line, f, e)) << e.message;
            EXPECT_EQ(f.ops.back().value, c.value);
        }
    }
}

} // namespace
} // namespace zel
