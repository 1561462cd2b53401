// The handset's .reg text files: parsing, applying to a hive, and writing
// keys and values back in the same syntax.
//
//   reg_file.h           the ops of a file, and the calls below (this file)
//   reg_file_syntax.*    the file's lines, and where a [key] header ends
//   reg_file_parse.cpp   the parser
//   reg_file_read.cpp    reading a file, bounded
//   reg_file_apply.cpp   applying the ops to a hive, in one transaction
//   reg_file_format.cpp  names and values as .reg text
//   reg_file_export.cpp  a key and all below it as a .reg file
//
// The syntax:
//
//   Windows Registry Editor Version 5.00  optional first line, or REGEDIT4
//   ; a comment                           also after a value or a header;
//   # a comment                           a whole line may start with '#'
//   [HKEY_LOCAL_MACHINE\Drivers\BuiltIn]  a key (created when applied);
//                                         HKLM and HKCU abbreviate the roots
//   [-HKEY_CURRENT_USER\Old]              removes the key and all below it
//   "Name"="text"                         REG_SZ; escapes \\ \" \n \r \t
//   "Name"=dword:0000000a                 REG_DWORD, 1 to 8 hex digits
//   "Name"=hex:01,02,\                    REG_BINARY; a trailing backslash
//          03                             continues the list on the next line
//                                         that is not blank or a comment
//   "Name"=hex(7):61,00,00,00,00,00       the bytes of any type, by number
//   "Name"=multi_sz:"a","b"               REG_MULTI_SZ (may continue too)
//   @="text"                              the key's default value
//   "Name"=-                              removes the value
//
// Lines end in CR LF, LF or CR. A list may end in a comma, and the end of
// the file ends a continued list. Key paths may end in backslashes. In a
// REGEDIT4 file the hex data of the string types (hex(1), hex(2), hex(7))
// is 8-bit text (UTF-8 here, like the rest of the file) and is stored as
// the UTF-16 the registry keeps; under the version 5.00 header, or none,
// hex data is the value's bytes as they are, except that under the version
// 5.00 header the UTF-16 of an expandable string or a multi-string (hex(2),
// hex(7)) that does not end in a NUL character is given one, as the
// platform's editor gives it.
//
// Files are UTF-8 (a byte-order mark is skipped) or UTF-16LE with its mark,
// regular files of at most kMaxRegFileBytes. A file with any error is
// refused whole, with the line and what is wrong.
#ifndef ZEL_EMU_REGFILE_REG_FILE_H
#define ZEL_EMU_REGFILE_REG_FILE_H

#include "emu/registry/registry_hive.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// A whole handset's registry is a few kilobytes of text.
inline constexpr size_t kMaxRegFileBytes = 4u << 20; // 4 MiB

struct reg_op {
    enum class kind { create_key, remove_key, set_value, remove_value };
    kind what = kind::create_key;
    size_t key = 0;   // in reg_file::keys: of a [key] line, or the key a value is under
    std::string name; // of a value
    reg_value value;  // of set_value
    int line = 0;     // where the file says it
};

// Each path once, however many values are under it: a file of a few
// megabytes never takes much more than that in memory.
struct reg_file {
    std::vector<reg_path> keys; // one for each [key] line
    std::vector<reg_op> ops;    // in file order
    const reg_path& key_of(const reg_op& op) const { return keys[op.key]; }
};

struct reg_error {
    int line = 0;
    std::string message;
};

// Whether the header may be left out. The handset's own files (etc/) may
// begin with their keys; a file a person imports must begin, on its first
// line, with `Windows Registry Editor Version 5.00` or `REGEDIT4`, as the
// platform's registry editor requires.
enum class reg_header { optional, required };

bool reg_parse(std::string_view text, reg_file& out, reg_error& error,
               reg_header header = reg_header::optional);

// Reads and parses a file; `error` is "FILE:LINE: message", or "FILE:
// reason" for a file that cannot be read, is not a regular file or is
// larger than kMaxRegFileBytes.
bool reg_read_file(const std::string& path, reg_file& out, std::string& error,
                   reg_header header = reg_header::optional);

// Applies every op in one transaction: all of them, or nothing with an
// error that names the op's line. Removing what is not there is no error.
uint32_t reg_apply(hive& h, const reg_file& file, std::string& error);

// The key `top` of the hive with its values and all below it, as .reg text
// under the version 5.00 header, keys in order, each before its subkeys.
// ERROR_FILE_NOT_FOUND when there is no such key; any other failure (a
// name the format cannot hold, a failed read) with `error`.
uint32_t reg_export(hive& h, const reg_path& top, std::string& text, std::string& error);

// A value as the right-hand side of a .reg line: dword:0000000a, "text",
// hex:01,02, or hex(N): for any other type (hex(2) an expandable string,
// hex(7) a multi-string) and for what is not plainly of its type (a string
// without its terminator or with control bytes, a dword of 3 bytes).
std::string reg_value_text(const reg_value& value);

// A value name as the left-hand side: @ for the default value, else quoted.
std::string reg_name_text(const std::string& name);

// "text" with the escapes the parser reads; a value is quoted only when it
// needs no escape but \\ and \" (reg_value_text), a name with a tab or a
// line end, which has no other form, keeps \t, \n or \r.
std::string reg_quote(std::string_view text);

// Bytes as .reg writes them after "hex:": "01,02,ff".
std::string reg_hex_list(const std::vector<uint8_t>& bytes);

} // namespace zel

#endif
