// Text of the registry: names are kept as UTF-8 in the hive and passed as
// UTF-16 (char16_t) by the library; string values are stored as UTF-16LE
// bytes, as the platform keeps them.
#ifndef ZEL_EMU_REGISTRY_REGISTRY_TEXT_H
#define ZEL_EMU_REGISTRY_REGISTRY_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// False for a lone surrogate; `out` is then incomplete.
bool utf16_to_utf8(std::u16string_view in, std::string& out);
// False for bytes that are not UTF-8 (overlong forms and surrogates too).
bool utf8_to_utf16(std::string_view in, std::u16string& out);

// UTF-8 text as UTF-16LE bytes, nothing added (a NUL byte gives a zero
// unit). False when the text is not UTF-8.
bool le16_bytes(std::string_view text, std::vector<uint8_t>& out);
// UTF-8 text as REG_SZ bytes: UTF-16LE with a terminator. False when the
// text is not UTF-8.
bool sz_bytes(std::string_view text, std::vector<uint8_t>& out);
// REG_SZ bytes as UTF-8, up to the first terminator (or the end when there
// is none). False for an odd byte count or a lone surrogate.
bool sz_text(const std::vector<uint8_t>& bytes, std::string& out);

// REG_MULTI_SZ: each string with its terminator, then one more terminator.
bool multi_sz_bytes(const std::vector<std::string>& strings, std::vector<uint8_t>& out);
// The strings of REG_MULTI_SZ bytes; the final empty terminator ends the
// list. False as for sz_text.
bool multi_sz_strings(const std::vector<uint8_t>& bytes, std::vector<std::string>& out);

} // namespace zel

#endif
