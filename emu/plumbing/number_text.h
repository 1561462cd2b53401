// Numbers as people type them on the command line and in requests:
// decimal, or 0x-hex; nothing else, no sign, no trailing text.
#ifndef ZEL_EMU_PLUMBING_NUMBER_TEXT_H
#define ZEL_EMU_PLUMBING_NUMBER_TEXT_H

#include <cstdint>
#include <string>

namespace zel {

bool parse_u64(const std::string& text, uint64_t& out, std::string& error);
// Up to 2^32 - 1.
bool parse_u32(const std::string& text, uint32_t& out, std::string& error);
// A signed decimal, or 0x-hex, within int64.
bool parse_i64(const std::string& text, int64_t& out, std::string& error);

} // namespace zel

#endif
