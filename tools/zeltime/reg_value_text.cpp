/*
 * Reads binary values typed as hex and shows registry values as text or JSON. value_text and
 * value_json both take their reading of a value from reg_plain_of and fall back to the same hex
 * list, so the two outputs agree on what a value is.
 */
#include "reg_value_text.h"

#include "command.h"
#include "emu/plumbing/printable_text.h"
#include "emu/regfile/reg_file.h"
#include "tools/drive/registry_access.h"

namespace zeltime {
using namespace zel::drive;

std::vector<uint8_t> binary_arg(const std::string& text) {
    const std::string shown = zel::printable_text(text);
    auto digit = [&](char c) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            fail("binary value '" + shown + "': hex bytes like 01,02 or 0102",
                 failure_kind::argument);
        return d;
    };
    std::vector<uint8_t> out;
    if (text.find(',') == std::string::npos) {
        // Without a comma each byte needs two digits: "0102" gives 1 and 2, while a lone "1" is
        // refused. Empty text has even length and gives no bytes.
        if (text.size() % 2)
            fail("binary value '" + shown + "': an odd number of hex digits",
                 failure_kind::argument);
        for (size_t i = 0; i < text.size(); i += 2)
            out.push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
        return out;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(',', start);
        // For the last item end is npos, and substr cuts the huge length to what is left. After a
        // trailing comma start equals the size, so the item is empty and is refused.
        const std::string item = text.substr(start, end - start);
        if (item.empty() || item.size() > 2)
            fail("binary value '" + shown + "': each item is one byte of 1 or 2 hex digits",
                 failure_kind::argument);
        out.push_back(static_cast<uint8_t>(
            item.size() == 1 ? digit(item[0]) : digit(item[0]) << 4 | digit(item[1])));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

std::string value_text(const zel::reg_value& v) {
    const reg_plain p = reg_plain_of(v);
    switch (p.what) {
    case reg_plain::form::dword:
        return std::to_string(p.dword);
    case reg_plain::form::text:
        return p.text;
    case reg_plain::form::strings: {
        std::string text;
        for (const std::string& s : p.strings)
            text += s + "\n";
        // Removes the newline after the last string. A list of one empty string thus shows the
        // same as an empty list; value_json keeps them apart as [""] and [].
        if (!text.empty())
            text.pop_back();
        return text;
    }
    case reg_plain::form::bytes:
        break;
    }
    return zel::reg_hex_list(v.data);
}

record value_json(const std::string& name, const zel::reg_value& v) {
    const reg_plain p = reg_plain_of(v);
    record value;
    switch (p.what) {
    case reg_plain::form::dword:
        value = p.dword;
        break;
    case reg_plain::form::text:
        value = p.text;
        break;
    case reg_plain::form::strings:
        value = p.strings;
        break;
    case reg_plain::form::bytes:
        value = zel::reg_hex_list(v.data);
        break;
    }
    // The size counts the raw data bytes, not the characters of the value shown.
    return {
        {"name", name}, {"type", reg_type_name(v.type)}, {"size", v.data.size()}, {"value", value}};
}

} // namespace zeltime
