// A value written back in .reg syntax, as the platform's editor writes it
// (multi-strings as hex(7), expandable strings as hex(2)); what the parser
// reads from it gives the same bytes again.
#include "reg_file.h"

#include "emu/registry/registry_text.h"

#include <cstdio>

namespace zel {

namespace {

// Any control byte: the platform's editor reads no escape but \\ and \"
// in a string, so a tab or a line end is written in the value's bytes.
bool has_control_bytes(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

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
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::string reg_name_text(const std::string& name) {
    return name.empty() ? "@" : reg_quote(name);
}

std::string reg_value_text(const reg_value& value) {
    const std::vector<uint8_t>& d = value.data;
    if (value.type == REG_DWORD && d.size() == 4) {
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x",
                      d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24));
        return text;
    }
    // A string as text only where it comes back byte for byte, where no
    // control byte would reach the reader's terminal, and where it needs no
    // escape the platform's editor does not read (\t, \n, \r).
    std::vector<uint8_t> again;
    std::string text;
    if (value.type == REG_SZ && sz_text(d, text) && sz_bytes(text, again) && again == d &&
        !has_control_bytes(text))
        return reg_quote(text);
    if (value.type == REG_BINARY)
        return "hex:" + reg_hex_list(d);
    char type[24];
    std::snprintf(type, sizeof type, "hex(%x):", value.type);
    return type + reg_hex_list(d);
}

} // namespace zel
