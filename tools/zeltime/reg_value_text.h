// Registry values as zeltime reads and prints them: dwords in decimal,
// strings as text, bytes as hex ("01,02"), and each as JSON.
#ifndef ZEL_TOOLS_ZELTIME_REG_VALUE_TEXT_H
#define ZEL_TOOLS_ZELTIME_REG_VALUE_TEXT_H

#include "emu/registry/registry_hive.h"
#include "record_output.h"

#include <string>
#include <vector>

namespace zeltime {

// Bytes as "01,02" (one or two digits an item) or "0102"; "" for none.
// Ends the command with an error for anything else.
std::vector<uint8_t> binary_arg(const std::string& text);

// For people: a dword in decimal, strings as text (a list a line each),
// anything else, or a value not plainly of its type, as hex bytes.
std::string value_text(const zel::reg_value& v);
// {"name":...,"type":...,"size":...,"value":...}: the value a number, a
// string, a list of strings, or hex bytes as a string, as value_text has it.
record value_json(const std::string& name, const zel::reg_value& v);

} // namespace zeltime

#endif
