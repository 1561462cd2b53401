// The handset's .reg text files: parsing, applying to a hive, and writing a
// value back in the same syntax.
//
//   REGEDIT4                              optional first line (or the
//                                         version 5.00 editor header)
//   ; a comment                           also after a value or a header
//   [HKEY_LOCAL_MACHINE\Drivers\BuiltIn]  a key (created when applied);
//                                         HKLM and HKCU abbreviate the roots
//   [-HKEY_CURRENT_USER\Old]              removes the key and all below it
//   "Name"="text"                         REG_SZ; escapes \\ \" \n \t
//   "Name"=dword:0000000a                 REG_DWORD, 1 to 8 hex digits
//   "Name"=hex:01,02,\                    REG_BINARY; a trailing backslash
//          03                             continues the list on the next line
//   "Name"=hex(7):61,00,00,00,00,00       the bytes of any type, by number
//   "Name"=multi_sz:"a","b"               REG_MULTI_SZ (may continue too)
//   @="text"                              the key's default value
//   "Name"=-                              removes the value
//
// Files are UTF-8 (a byte-order mark is skipped) or UTF-16LE with its mark.
// A file with any error is refused whole, with the line and what is wrong.
#ifndef ZEL_EMU_REG_FILE_H
#define ZEL_EMU_REG_FILE_H

#include "registry_hive.h"

#include <string>
#include <string_view>
#include <vector>

namespace zel {

struct reg_op {
    enum class kind { create_key, remove_key, set_value, remove_value };
    kind what = kind::create_key;
    reg_path key;
    std::string name; // of a value
    reg_value value;  // of set_value
    int line = 0;     // where the file says it
};

struct reg_file {
    std::vector<reg_op> ops; // in file order
};

struct reg_error {
    int line = 0;
    std::string message;
};

bool reg_parse(std::string_view text, reg_file& out, reg_error& error);

// Reads and parses a file; `error` is "FILE:LINE: message".
bool reg_read_file(const std::string& path, reg_file& out, std::string& error);

// Applies every op in one transaction: all of them, or nothing with an
// error that names the op's line. Removing what is not there is no error.
uint32_t reg_apply(hive& h, const reg_file& file, std::string& error);

// A value as the right-hand side of a .reg line: dword:0000000a, "text",
// hex:01,02, multi_sz:"a","b", or hex(N): for anything that is not plainly
// of its type (a string without its terminator, a dword of 3 bytes).
std::string reg_value_text(const reg_value& value);

// "text" with the escapes the parser reads.
std::string reg_quote(std::string_view text);

// Bytes as .reg writes them after "hex:": "01,02,ff".
std::string reg_hex_list(const std::vector<uint8_t>& bytes);

} // namespace zel

#endif
