// Key paths of the hive: a root and the names below it, as the command
// line and .reg files write them ("HKEY_LOCAL_MACHINE\Drivers\BuiltIn",
// or with the abbreviations HKLM and HKCU; root names in any case).
#ifndef ZEL_EMU_REGISTRY_REGISTRY_PATH_H
#define ZEL_EMU_REGISTRY_REGISTRY_PATH_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Row ids of the two roots in every hive.
using reg_key_id = int64_t;
inline constexpr reg_key_id kRootLocalMachine = 1;
inline constexpr reg_key_id kRootCurrentUser = 2;

inline constexpr size_t kMaxKeyNameUnits = 255;     // UTF-16 units of one component
inline constexpr size_t kMaxValueNameUnits = 16383; // UTF-16 units of a value name
// Levels of keys below a root: HKEY_LOCAL_MACHINE\A is one level deep.
inline constexpr size_t kMaxKeyDepth = 512;

struct reg_path {
    reg_key_id root = 0;
    std::vector<std::string> names; // below the root; empty for the root itself

    // "HKEY_LOCAL_MACHINE\Drivers\BuiltIn"
    std::string text() const;
};

// Parses a full path; trailing backslashes are allowed. False, with a
// one-line reason, for an unknown root, a malformed name, or a path deeper
// than kMaxKeyDepth.
bool parse_reg_path(std::string_view text, reg_path& out, std::string& error);

// False, with a reason, for a path deeper than kMaxKeyDepth.
bool check_key_depth(const reg_path& path, std::string& error);

// Splits a path below a key ("ControlPanel\Time") into names; empty text
// gives no names. False for an empty component, one longer than
// kMaxKeyNameUnits, one holding a NUL byte, or text that is not UTF-8.
bool split_subkey(std::string_view text, std::vector<std::string>& names, std::string& error);

// False, with a reason, for a value name that is too long, holds a NUL byte
// (names are text: two names that print alike are one name) or is not UTF-8.
bool check_value_name(std::string_view name, std::string& error);

const char* root_name(reg_key_id root);

// A key path from outside, for a message: each name with printable_text's
// escapes and the backslashes between them as they are, cut once
// kPrintableLimit bytes of names are shown.
std::string printable_key_text(std::string_view text);

} // namespace zel

#endif
