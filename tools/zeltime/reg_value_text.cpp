#include "reg_value_text.h"

#include "command.h"
#include "reg_file.h"
#include "registry_text.h"

#include <cstdio>

namespace zeltime {

namespace {

uint32_t dword_of(const zel::reg_value& v) {
    const auto& d = v.data;
    return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
}

} // namespace

std::vector<uint8_t> binary_arg(const std::string& text) {
    auto digit = [&](char c) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            fail("binary value '" + text + "': hex bytes like 01,02 or 0102");
        return d;
    };
    std::vector<uint8_t> out;
    if (text.find(',') == std::string::npos) {
        if (text.size() % 2)
            fail("binary value '" + text + "': an odd number of hex digits");
        for (size_t i = 0; i < text.size(); i += 2)
            out.push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
        return out;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(',', start);
        const std::string item = text.substr(start, end - start);
        if (item.empty() || item.size() > 2)
            fail("binary value '" + text + "': each item is one byte of 1 or 2 hex digits");
        out.push_back(static_cast<uint8_t>(
            item.size() == 1 ? digit(item[0]) : digit(item[0]) << 4 | digit(item[1])));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

std::string type_name(uint32_t type) {
    switch (type) {
    case REG_NONE:
        return "none";
    case REG_SZ:
        return "sz";
    case REG_EXPAND_SZ:
        return "expand_sz";
    case REG_BINARY:
        return "binary";
    case REG_DWORD:
        return "dword";
    case REG_MULTI_SZ:
        return "multi_sz";
    }
    return std::to_string(type);
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string value_text(const zel::reg_value& v) {
    std::string text;
    std::vector<std::string> strings;
    if (v.type == REG_DWORD && v.data.size() == 4)
        return std::to_string(dword_of(v));
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && zel::sz_text(v.data, text))
        return text;
    if (v.type == REG_MULTI_SZ && zel::multi_sz_strings(v.data, strings)) {
        for (const std::string& s : strings)
            text += s + "\n";
        if (!text.empty())
            text.pop_back();
        return text;
    }
    return zel::reg_hex_list(v.data);
}

std::string value_json(const std::string& name, const zel::reg_value& v) {
    std::string value;
    std::string text;
    std::vector<std::string> strings;
    if (v.type == REG_DWORD && v.data.size() == 4) {
        value = std::to_string(dword_of(v));
    } else if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && zel::sz_text(v.data, text)) {
        value = json_string(text);
    } else if (v.type == REG_MULTI_SZ && zel::multi_sz_strings(v.data, strings)) {
        value = "[";
        for (size_t i = 0; i < strings.size(); ++i)
            value += (i ? "," : "") + json_string(strings[i]);
        value += "]";
    } else {
        value = json_string(zel::reg_hex_list(v.data));
    }
    return "{\"name\":" + json_string(name) + ",\"type\":" + json_string(type_name(v.type)) +
           ",\"size\":" + std::to_string(v.data.size()) + ",\"value\":" + value + "}";
}

} // namespace zeltime
