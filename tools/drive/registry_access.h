// The handset's registry hive, read and written directly, so that it works
// whether or not the handset runs (a registry can be prepared between
// boots). The first boot makes the hive; before it there is none, and every
// call here says so. Keys are full paths, 'HKEY_CURRENT_USER\ControlPanel\Time'
// or 'HKCU\ControlPanel\Time'. Writes are visible to the handset's processes
// at once; reg_flush makes them durable.
//
// Each call opens the hive once, in the directory of the handle it is
// given. Failures: (argument) for a key path or value name that is malformed,
// (registry) for everything the hive refuses, with the command line's words.
#ifndef ZEL_TOOLS_DRIVE_REGISTRY_ACCESS_H
#define ZEL_TOOLS_DRIVE_REGISTRY_ACCESS_H

#include "emu/registry/registry_hive.h"
#include "failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel::drive {

zel::reg_value reg_get(const zel::dir_handle& dir, const std::string& key, const std::string& name);
// Writes a value, creating the key if needed.
void reg_set(const zel::dir_handle& dir, const std::string& key, const std::string& name,
             const zel::reg_value& value);
// The type a value has now, for a write that keeps it. Fails for a value
// that does not exist yet ("give its type"), or one of another type than
// a dword, a string (plain, expandable or several) or bytes.
uint32_t reg_kept_type(const zel::dir_handle& dir, const std::string& key, const std::string& name);
// Removes a value, or with no name the key and all below it.
void reg_remove(const zel::dir_handle& dir, const std::string& key, const std::string* name);
zel::reg_listing reg_list(const zel::dir_handle& dir, const std::string& key);
// Makes every write durable; the key is checked, the whole hive flushed.
void reg_flush(const zel::dir_handle& dir, const std::string& key);
// Applies a .reg file in one transaction: all of it, or nothing. The file
// must begin with its header (reg_header::required).
void reg_import(const zel::dir_handle& dir, const std::string& file);
// The key and all below it as a .reg file that reg_import takes back.
std::string reg_export(const zel::dir_handle& dir, const std::string& key);
// That text written to `file` ("-": standard output), which is made (mode
// 0666 less the umask) or replaced.
void reg_export_file(const zel::dir_handle& dir, const std::string& key, const std::string& file);
// The same, into a file that does not exist yet: one that does is refused
// and left as it is.
void reg_export_new_file(const zel::dir_handle& dir, const std::string& key,
                         const std::string& file);

// Values as the caller gives them.
zel::reg_value reg_dword_value(uint32_t n);
// Fails (argument) when the text is not UTF-8.
zel::reg_value reg_string_value(uint32_t type, const std::string& text);
zel::reg_value reg_strings_value(const std::vector<std::string>& strings);

// "dword", "sz", "expand_sz", "binary", "multi_sz", "none", or the number.
std::string reg_type_name(uint32_t type);

// What a value plainly holds: a dword of 4 bytes, the text of a string (of
// REG_SZ or REG_EXPAND_SZ), the strings of a REG_MULTI_SZ; anything else,
// or a value not plainly of its type (a dword of 3 bytes, a string of an
// odd size), is only its bytes.
struct reg_plain {
    enum class form { dword, text, strings, bytes } what = form::bytes;
    uint32_t dword = 0;
    std::string text;
    std::vector<std::string> strings;
};
reg_plain reg_plain_of(const zel::reg_value& v);

} // namespace zel::drive

#endif
