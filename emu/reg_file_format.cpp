// A value written back in .reg syntax; what the parser reads from it gives
// the same bytes again.
#include "reg_file.h"

#include "registry_text.h"

#include <cstdio>

namespace zel {

std::string reg_hex_list(const std::vector<uint8_t>& bytes) {
    std::string out;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", bytes[i]);
        out += byte;
    }
    return out;
}

std::string reg_quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::string reg_value_text(const reg_value& value) {
    const std::vector<uint8_t>& d = value.data;
    if (value.type == REG_DWORD && d.size() == 4) {
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x",
                      d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24));
        return text;
    }
    // Strings only where they come back byte for byte.
    std::vector<uint8_t> again;
    if (value.type == REG_SZ) {
        std::string text;
        if (sz_text(d, text) && sz_bytes(text, again) && again == d)
            return reg_quote(text);
    }
    if (value.type == REG_MULTI_SZ) {
        std::vector<std::string> strings;
        if (multi_sz_strings(d, strings) && multi_sz_bytes(strings, again) && again == d) {
            std::string out = "multi_sz:";
            for (size_t i = 0; i < strings.size(); ++i)
                out += (i ? "," : "") + reg_quote(strings[i]);
            return out;
        }
    }
    if (value.type == REG_BINARY)
        return "hex:" + reg_hex_list(d);
    char type[24];
    std::snprintf(type, sizeof type, "hex(%x):", value.type);
    return type + reg_hex_list(d);
}

} // namespace zel
