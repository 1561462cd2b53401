// zeltime reg as a user runs it: on a handset directory's hive, booted or
// not; every refused command leaves the hive as it was, and an exported key
// imports back exactly.
#include "emu/registry/registry_path.h"
#include "platform/registry_test_support.h"
#include "support/run_zeltime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zel {
namespace {

using namespace std::literals;
using test::run_zeltime;

// Runs zeltime reg as a child process on a hive directory made anew for each test, with one value
// already in it. Tests build .reg files inside that directory, run commands through reg() or
// json(), and judge them by exit status, by the text printed, and by everything(), whose export of
// both roots is compared before and after. No handset is booted, so the commands work on the hive
// itself.
class CmdReg : public testing::Test {
  protected:
    test::run_result reg(std::vector<std::string> args) {
        args.insert(args.begin(), "reg");
        return run_zeltime(d.dir, args);
    }
    // A command that must succeed, its output parsed as JSON.
    nlohmann::json json(std::vector<std::string> args) {
        const auto r = reg(std::move(args));
        // A failing command is reported here with its error text before parse() meets output that
        // may not be JSON and throws, which ends the test.
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    std::string everything() { // the whole tree, key by key
        std::string out;
        for (const char* key : {"HKLM", "HKCU"})
            out += reg({"export", key, "-"}).out;
        return out;
    }
    std::string file(const char* name) const { return d.dir + "/" + name; }

    test::hive_dir d{"[HKCU\\ControlPanel\\Time]\n\"NITZUpdateTime\"=dword:1\n"};
};

TEST_F(CmdReg, SetThenGet) {
    // Each row ends with the value and, where it has two entries, begins with the type option. The
    // rows share one key and run in order: the last gives no type and relies on B being binary
    // from the rows before it. Bytes may be separated by commas, with one digit or two each, or
    // run together in pairs; they are printed as two lower-case digits with commas.
    const struct {
        std::vector<std::string> set;
        const char* name;
        const char* printed;
    } cases[] = {
        {{"--dword", "4294967295"}, "D", "4294967295\n"},
        {{"--dword", "0x10"}, "D", "16\n"},
        {{"--sz", "h\xC3\xA9llo"}, "S", "h\xC3\xA9llo\n"},
        {{"--binary", "01,2,ff"}, "B", "01,02,ff\n"},
        {{"--binary", "0a0B"}, "B", "0a,0b\n"},
        {{"07"}, "B", "07\n"}, // an existing value keeps its type
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"set", "HKLM\\K\\Sub", c.name};
        args.push_back(c.set.back());
        if (c.set.size() > 1)
            args.push_back(c.set.front());
        const auto set = reg(args);
        EXPECT_EQ(set.status, 0) << set.err;
        // Read back under the long name of the root and in other letter case, so both spellings
        // must lead to the key that was set.
        const auto got = reg({"get", "HKEY_LOCAL_MACHINE\\k\\SUB", c.name});
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, c.printed);
    }
}

// The string types of several strings or of references to expand, as a
// .reg file has them.
TEST_F(CmdReg, SetsMultiAndExpandableStrings) {
    // The bytes are UTF-16, low byte first. In a multi-string each string ends with a NUL and the
    // list with one more: x becomes 78,00, then 00,00 for its own end and 00,00 for the list's.
    // The last two rows give no type and depend on the M and E set above them.
    const struct {
        std::vector<std::string> set;
        const char* listed;
    } cases[] = {
        {{"M", "--multi-sz", "a", "b c"},
         "\"M\"=hex(7):61,00,00,00,62,00,20,00,63,00,00,00,00,00\n"},
        {{"One", "--multi-sz", "x"}, "\"One\"=hex(7):78,00,00,00,00,00\n"},
        {{"E", "--expand-sz", "%PATH%"},
         "\"E\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\n"},
        {{"M", "c"}, "\"M\"=hex(7):63,00,00,00,00,00\n"}, // an existing value keeps its type
        {{"E", "%X%"}, "\"E\"=hex(2):25,00,58,00,25,00,00,00\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"set", "HKLM\\S"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        const auto set = reg(args);
        ASSERT_EQ(set.status, 0) << set.err;
        const std::string listed = reg({"list", "HKLM\\S"}).out;
        EXPECT_NE(listed.find(c.listed), std::string::npos) << c.set[0] << ":\n" << listed;
    }
    // After the rows above, M holds only c. JSON still prints it as a list, so a reader can tell a
    // multi-string of one from a plain string.
    EXPECT_EQ(json({"get", "--json", "HKLM\\S", "M"})["value"], nlohmann::json::parse(R"(["c"])"));
    EXPECT_EQ(json({"get", "--json", "HKLM\\S", "E"})["type"], "expand_sz");
}

// An export never replaces a file without being told to.
TEST_F(CmdReg, ExportReplacesAFileOnlyWhenForced) {
    test::write_file(file("kept.reg"), "mine\n");
    const auto refused = reg({"export", "HKCU", file("kept.reg")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "zeltime: " + file("kept.reg") +
                               " exists; it is replaced only when asked to (zeltime reg export "
                               "--force)\n");
    // The refusal must come before the file is opened for writing, or its content would already be
    // lost.
    EXPECT_EQ(test::read_file(file("kept.reg")), "mine\n");
    const auto forced = reg({"export", "--force", "HKCU", file("kept.reg")});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // A forced export to a file holds the same text as an export to standard output.
    EXPECT_EQ(test::read_file(file("kept.reg")), reg({"export", "HKCU", "-"}).out);
}

TEST_F(CmdReg, JsonOfEveryType) {
    // B stands last here but is listed right after the default value, since values are listed by
    // name and not in the order they were written.
    test::write_file(file("types.reg"),
                     "Windows Registry Editor Version 5.00\n[HKLM\\K]\n@=\"default\"\n"
                     "\"D\"=dword:00000010\n\"E\"=hex(2):25,00,50,00,25,00,00,00\n"
                     "\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\"B\"=hex:01,ff\n"
                     "[HKLM\\K\\Sub]\n");
    ASSERT_EQ(reg({"import", file("types.reg")}).status, 0);
    EXPECT_EQ(json({"get", "--json", "HKLM\\K", "D"}),
              nlohmann::json::parse(R"({"name":"D","type":"dword","size":4,"value":16})"));
    const nlohmann::json list = json({"list", "--json", "HKLM\\K"});
    EXPECT_EQ(list["key"], "HKEY_LOCAL_MACHINE\\K");
    EXPECT_EQ(list["subkeys"], nlohmann::json::parse(R"(["Sub"])"));
    // The sizes are those of the stored bytes, end marks included: default is 7 characters and a
    // NUL at 2 bytes each, 16 in all; a and b with their NULs and the one that ends the list make
    // 10. The values themselves are shown without the end marks. The default value has an empty
    // name.
    EXPECT_EQ(list["values"], nlohmann::json::parse(R"([
        {"name":"","type":"sz","size":16,"value":"default"},
        {"name":"B","type":"binary","size":2,"value":"01,ff"},
        {"name":"D","type":"dword","size":4,"value":16},
        {"name":"E","type":"expand_sz","size":8,"value":"%P%"},
        {"name":"M","type":"multi_sz","size":10,"value":["a","b"]}])"));
}

TEST_F(CmdReg, RefusedCommandsChangeNothing) {
    // The first value is well formed and the second is not. An import that wrote values as it read
    // them would leave A behind, which the comparison at the end would show.
    test::write_file(file("bad.reg"), "REGEDIT4\n[HKLM\\K]\n\"A\"=dword:1\n\"B\"=dword:1x\n");
    // The s suffix makes a std::string of the literal's full length; as a plain C string the text
    // would end at the NUL inside the name.
    test::write_file(file("nul.reg"), "REGEDIT4\n[HKLM\\K]\n\"A\0B\"=dword:1\n"s);
    // The platform's editor takes no file without its header on the first line.
    test::write_file(file("bare.reg"), "[HKLM\\K]\n\"A\"=dword:1\n");
    test::write_file(file("late.reg"), "\nREGEDIT4\n[HKLM\\K]\n\"A\"=dword:1\n");
    std::string deep = "HKLM";
    // Runs once more than the limit, so the path has kMaxKeyDepth + 1 keys below its root: the 513
    // levels in the messages, where 512 are allowed.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i)
        deep += "\\k";
    test::write_file(file("deep.reg"), "REGEDIT4\n\n[" + deep + "]\n");
    test::write_file(file("big.reg"), "");
    // Grows the empty file to 64 MiB without writing data, so a file far over the 4 MiB limit
    // costs next to no disk space or time.
    ASSERT_EQ(truncate(file("big.reg").c_str(), 64 << 20), 0);
    // Nothing ever writes to this FIFO, so an import that simply opened it for reading would hang.
    // It has to be refused by its type, as /dev/zero is, whose content has no end.
    ASSERT_EQ(mkfifo(file("fifo.reg").c_str(), 0600), 0);
    // A malformed argument is a usage error (2); a file named that is
    // missing or refused, or what the hive refuses, fails (1).
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"set", "HKLM\\K", "New", "5"}, 2, "give its type"},
        {{"set", "HKCU\\ControlPanel\\Time", "NITZUpdateTime", "4294967296"}, 2, "32 bits"},
        {{"set", "HKLM\\K", "B", "0x1g", "--binary"}, 2, "hex bytes"},
        {{"set", "HKLM\\K", "B", "012", "--binary"}, 2, "odd number"},
        {{"set", "HKU\\K", "N", "1", "--dword"}, 2, "unknown root"},
        {{"set", "HKLM\\\\K", "N", "1", "--dword"}, 2, "empty key name"},
        {{"set", deep, "N", "1", "--dword"}, 2, "513 levels deep"},
        {{"set", "HKLM\\K", "N\x1b[2J", "5"}, 2, "'N\\x1b[2J' is a new value"},
        {{"set", "HKLM\\K", "M", "--multi-sz", "a", ""}, 2, "no empty string"},
        {{"set", "HKLM\\K", "S", "--sz", "a", "b"}, 2, "one VALUE"},
        {{"set", "HKLM\\K", "S", "--sz", "--multi-sz", "a"}, 2, "excludes"},
        {{"get", "HKCU\\ControlPanel\\Time", "Nothing"}, 1, "no value 'Nothing'"},
        {{"delete", "HKLM\\Nothing"}, 1, "no key HKEY_LOCAL_MACHINE\\Nothing"},
        {{"delete", "HKLM"}, 1, "root key cannot be deleted"},
        {{"flush", "HKLM\\Nothing"}, 1, "no key"},
        {{"export", "HKLM\\Nothing", file("out.reg")}, 1, "no key HKEY_LOCAL_MACHINE\\Nothing"},
        {{"export", "HKLM", d.dir + "/no/such/dir.reg"}, 1, "cannot write"},
        {{"import", file("bad.reg")}, 1, "bad.reg:4: "},
        {{"import", file("nul.reg")}, 1, "nul.reg:3: value name 'A\\x00B' holds a NUL byte"},
        {{"import", file("bare.reg")}, 1, "bare.reg:1: the file does not begin with its header"},
        {{"import", file("late.reg")}, 1, "late.reg:1: the file does not begin with its header"},
        {{"import", file("deep.reg")}, 1, "deep.reg:3: a key 513 levels deep"},
        {{"import", file("missing.reg")}, 1, "missing.reg"},
        {{"import", d.dir}, 1, "a directory, not a regular file"},
        {{"import", "/dev/zero"}, 1, "/dev/zero: a character device, not a regular file"},
        {{"import", file("fifo.reg")}, 1, "a FIFO, not a regular file"},
        {{"import", file("big.reg")}, 1, "big.reg: larger than 4 MiB"},
    };
    // Taken after the files are in place and before the first command. The one comparison after
    // the loop covers all the rows together, so a difference there does not tell which command
    // made it.
    const std::string before = everything();
    for (const auto& c : cases) {
        const auto r = reg(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_EQ(test::line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(CmdReg, ImportListDeleteFlush) {
    // The file uses the older header, a multi_sz spelling of its own and a short dword, and the
    // listing below gives them in one form: hex(7) bytes, eight hex digits, the default value
    // first and the names in order.
    test::write_file(file("more.reg"),
                     "REGEDIT4\n[HKLM\\K\\A]\n\"S\"=\"x\"\n\"M\"=multi_sz:\"a\",\"b\"\n"
                     "@=dword:7\n[HKLM\\K\\B]\n");
    ASSERT_EQ(reg({"import", file("more.reg")}).status, 0);
    // Subkeys are listed with a trailing backslash, which tells them from values.
    EXPECT_EQ(reg({"list", "HKLM\\K"}).out, "A\\\nB\\\n");
    EXPECT_EQ(reg({"list", "HKLM\\K\\A"}).out,
              "@=dword:00000007\n\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\"S\"=\"x\"\n");
    // With a value name, delete removes that value and leaves its key; without one, as on the next
    // line, it removes the key.
    EXPECT_EQ(reg({"delete", "HKLM\\K\\A", "S"}).status, 0);
    EXPECT_EQ(reg({"delete", "HKLM\\K\\B"}).status, 0);
    EXPECT_EQ(reg({"list", "HKLM\\K"}).out, "A\\\n");
    EXPECT_EQ(reg({"flush", "HKEY_LOCAL_MACHINE"}).status, 0);
}

// Every type, odd names, subkeys and a long list: exported, removed and
// imported back, the key is as it was, and exports the same text again.
TEST_F(CmdReg, ExportThenImportRestoresAKeyExactly) {
    // A hundred bytes on one line, over 300 characters. Import has to take it whole, and export
    // has to break it up to stay within the line length checked below.
    std::string long_hex = "hex:";
    for (int i = 0; i < 100; ++i)
        long_hex += (i ? "," : "") + std::string(i % 2 ? "ab" : "0c");
    // Several values do not fit their types: a string without its NUL, a dword of two bytes, a
    // multi-string with an empty string in the middle, a type number of no known type. They must
    // come back byte for byte, so neither import nor export may tidy them.
    test::write_file(file("tree.reg"),
                     "Windows Registry Editor Version 5.00\n"
                     "[HKCU\\T]\n@=\"the default\"\n"
                     "\"sz\"=\"tab\\tquote\\\"back\\\\slash\\nnew\\rcr\"\n"
                     "\"dword\"=dword:deadbeef\n\"binary\"=" +
                         long_hex +
                         "\n"
                         "\"empty\"=hex:\n\"expand\"=hex(2):25,00,50,00,25,00,00,00\n"
                         "\"multi\"=hex(7):61,00,00,00,00,00,62,00,00,00,00,00\n"
                         "\"none\"=hex(0):\n\"qword\"=hex(b):01,02,03,04,05,06,07,08\n"
                         "\"big\"=hex(5):00,00,00,01\n\"odd\"=hex(12345678):09\n"
                         "\"unterminated\"=hex(1):61,00\n\"escape\"=hex(1):1b,00,00,00\n"
                         "\"short dword\"=hex(4):01,02\n"
                         "\"a=b;c # d\"=\"x\"\n\" blanks \"=\"\"\n\"new\\nline\"=\"\"\n"
                         "\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\"=\"\xE2\x82\xAC\"\n"
                         "[HKCU\\T\\Sub]\n\"n\"=dword:1\n[HKCU\\T\\Sub\\Deeper]\n"
                         "[HKCU\\T\\a]b ; c]\n[HKCU\\T\\ spaced \"quoted\" ]\n"
                         "[HKCU\\T\\#hash;semi]\n");
    ASSERT_EQ(reg({"import", file("tree.reg")}).status, 0);
    const std::string before = everything();
    const auto exported = reg({"export", "HKCU\\T", file("t.reg")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string text = test::read_file(file("t.reg"));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the header, a blank line and the key under its root's long name.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\T]\n", 0), 0u)
        << text;
    // The empty string between a and b stays in place, although the set command accepts no empty
    // string in a list.
    EXPECT_NE(text.find("\"multi\"=hex(7):61,00,00,00,00,00,62,00"), std::string::npos) << text;
    EXPECT_NE(text.find("\"expand\"=hex(2):25,00,50,00,25,00,00,00\n"), std::string::npos);
    // A string with a tab or a line end is written as its bytes: the
    // platform's editor reads no \t or \n escape.
    EXPECT_NE(text.find("\"sz\"=hex(1):74,00,61,00,62,00,09,00,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"a=b;c # d\"=\"x\"\n"), std::string::npos) << text;
    // Goes from newline to newline; end - start is the length without the newline, so a line may
    // have up to 80 characters.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);

    ASSERT_EQ(reg({"delete", "HKCU\\T"}).status, 0);
    // Shows that the delete did take something away. If it had not, the comparison after the
    // import would hold even if the import did nothing.
    ASSERT_NE(everything(), before);
    const auto imported = reg({"import", file("t.reg")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(reg({"export", "HKCU\\T", "-"}).out, text);
}

// A [key] line ends at the first ']' that only blanks or a comment follow,
// so a name holding such a ']' cannot be written; export says so.
TEST_F(CmdReg, ExportRefusesANameAKeyLineCannotHold) {
    // After the ']' come a blank and a ';', which reads as the end of the line's key and a
    // comment, so an import would take the name for a. The name 'a]b ; c' in the test above can be
    // written, because a letter follows its ']'.
    ASSERT_EQ(reg({"set", "HKCU\\T\\a] ;b", "N", "1", "--dword"}).status, 0);
    const auto r = reg({"export", "HKCU\\T", file("t.reg")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zeltime: key 'HKEY_CURRENT_USER\\T\\a] ;b' cannot be written as a [key] "
                     "line\n");
}

TEST_F(CmdReg, DeepKeys) {
    std::string deepest = "HKLM\\deep";
    // Starts at 1 because deep is itself the first level, so the path has exactly kMaxKeyDepth
    // keys, the deepest that is allowed and one fewer than RefusedCommandsChangeNothing has
    // refused.
    for (size_t i = 1; i < kMaxKeyDepth; ++i)
        deepest += "\\k";
    test::write_file(file("deep.reg"), "REGEDIT4\n[" + deepest + "]\n\"N\"=dword:1\n");
    ASSERT_EQ(reg({"import", file("deep.reg")}).status, 0);
    EXPECT_EQ(reg({"get", deepest, "N"}).out, "1\n");
    EXPECT_EQ(reg({"set", deepest, "S", "x", "--sz"}).status, 0);
    // Deleting the top key takes the whole chain of subkeys with it, at the greatest depth a hive
    // can have.
    const auto removed = reg({"delete", "HKLM\\deep"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(reg({"list", "HKLM\\deep"}).status, 1);
}

TEST(CmdRegNoHive, SaysThereIsNone) {
    // A directory of its own, because the one CmdReg makes already has a hive. A missing hive is a
    // failure with status 1, not a usage error, and the message names the directory searched.
    test::hive_dir d("", false);
    const auto r = run_zeltime(d.dir, {"reg", "get", "HKCU\\ControlPanel\\Time", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no registry hive in " + d.dir), std::string::npos) << r.err;
}

} // namespace
} // namespace zel
