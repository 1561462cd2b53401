// reg get | set | delete | list | flush | import: the handset's registry
// hive, read and written directly, so that they work whether or not the
// handset runs (a registry can be prepared between boots). The first boot
// makes the hive; before it there is none, and these commands say so.
//
// Keys are full paths, 'HKEY_CURRENT_USER\ControlPanel\Time' or
// 'HKCU\ControlPanel\Time'. Writes are visible to the handset's processes
// at once; `reg flush` makes them durable.
#include "command.h"

#include "number_text.h"
#include "reg_file.h"
#include "registry_hive.h"
#include "registry_text.h"

#include <cstdio>
#include <memory>

namespace zeltime {

namespace {

std::unique_ptr<zel::hive> open_hive(const context& ctx) {
    uint32_t code = 0;
    std::string error;
    std::unique_ptr<zel::hive> h = zel::hive::open(ctx.dir(), code, error);
    if (!h && code == ERROR_FILE_NOT_FOUND)
        fail("no registry hive in " + ctx.dir() + " (the first boot makes it from etc/*.reg)");
    if (!h)
        fail(error);
    return h;
}

zel::reg_path key_arg(const std::string& text) {
    zel::reg_path path;
    std::string why;
    if (!zel::parse_reg_path(text, path, why))
        fail("key '" + text + "': " + why);
    return path;
}

void name_arg(const std::string& name) {
    std::string why;
    if (!zel::check_value_name(name, why))
        fail(why);
}

// A failed call: absent keys and values by name, anything else as the hive says.
[[noreturn]] void hive_failed(zel::hive& h, uint32_t code, const zel::reg_path& key,
                              const std::string* name = nullptr) {
    if (code == ERROR_FILE_NOT_FOUND && name) {
        zel::reg_key_id id = 0;
        if (h.find(key, id) == ERROR_SUCCESS)
            fail("no value '" + *name + "' in " + key.text());
    }
    if (code == ERROR_FILE_NOT_FOUND)
        fail("no key " + key.text());
    fail(h.error());
}

std::string hex_bytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", bytes[i]);
        out += byte;
    }
    return out;
}

// Bytes as "01,02" (one or two digits an item) or "0102"; empty for none.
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
        out.push_back(static_cast<uint8_t>(item.size() == 1 ? digit(item[0])
                                                            : digit(item[0]) << 4 | digit(item[1])));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

std::string type_name(uint32_t type) {
    switch (type) {
    case REG_NONE: return "none";
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_BINARY: return "binary";
    case REG_DWORD: return "dword";
    case REG_MULTI_SZ: return "multi_sz";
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

uint32_t dword_of(const zel::reg_value& v) {
    const auto& d = v.data;
    return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
}

// The value for people: a dword in decimal, strings as text (a list a line
// each), anything else, or a value not plainly of its type, as hex bytes.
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
    return hex_bytes(v.data);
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
        value = json_string(hex_bytes(v.data));
    }
    return "{\"name\":" + json_string(name) + ",\"type\":" + json_string(type_name(v.type)) +
           ",\"size\":" + std::to_string(v.data.size()) + ",\"value\":" + value + "}";
}

struct get_args {
    std::string key, name;
    bool json = false;
};

void get(const context& ctx, const get_args& a) {
    const zel::reg_path key = key_arg(a.key);
    name_arg(a.name);
    auto h = open_hive(ctx);
    zel::reg_key_id id = 0;
    zel::reg_value v;
    uint32_t code = h->find(key, id);
    if (code == ERROR_SUCCESS)
        code = h->get(id, a.name, v);
    if (code != ERROR_SUCCESS)
        hive_failed(*h, code, key, &a.name);
    std::printf("%s\n", a.json ? value_json(a.name, v).c_str() : value_text(v).c_str());
}

struct set_args {
    std::string key, name, value;
    bool dword = false, sz = false, binary = false;
};

// With no type flag, a value keeps the type it has; a new one needs a flag,
// so that "0" never silently becomes the string "0".
uint32_t type_for(zel::hive& h, const zel::reg_path& key, const set_args& a) {
    if (a.dword || a.sz || a.binary)
        return a.dword ? REG_DWORD : a.sz ? REG_SZ : REG_BINARY;
    zel::reg_key_id id = 0;
    zel::reg_value old;
    if (h.find(key, id) != ERROR_SUCCESS || h.get(id, a.name, old) != ERROR_SUCCESS)
        fail("'" + a.name + "' is a new value: give its type, --dword, --sz or --binary");
    if (old.type != REG_DWORD && old.type != REG_SZ && old.type != REG_BINARY)
        fail("'" + a.name + "' is of type " + type_name(old.type) +
             ": give --dword, --sz or --binary to replace it");
    return old.type;
}

void set(const context& ctx, const set_args& a) {
    const zel::reg_path key = key_arg(a.key);
    name_arg(a.name);
    auto h = open_hive(ctx);
    zel::reg_value v;
    v.type = type_for(*h, key, a);
    std::string why;
    if (v.type == REG_DWORD) {
        uint32_t n = 0;
        if (!zel::parse_u32(a.value, n, why))
            fail(why);
        v.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                  static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
    } else if (v.type == REG_SZ) {
        if (!zel::sz_bytes(a.value, v.data))
            fail("the text is not UTF-8");
    } else {
        v.data = binary_arg(a.value);
    }
    if (uint32_t code = h->set(key, a.name, v))
        hive_failed(*h, code, key);
}

void remove(const context& ctx, const std::string& key_text, const std::string* name) {
    const zel::reg_path key = key_arg(key_text);
    if (name)
        name_arg(*name);
    auto h = open_hive(ctx);
    const uint32_t code = name ? h->remove_value(key, *name) : h->remove_key(key);
    if (code != ERROR_SUCCESS)
        hive_failed(*h, code, key, name);
}

void list(const context& ctx, const std::string& key_text, bool json) {
    const zel::reg_path key = key_arg(key_text);
    auto h = open_hive(ctx);
    zel::reg_listing l;
    if (uint32_t code = h->list(key, l))
        hive_failed(*h, code, key);
    if (json) {
        std::string out = "{\"key\":" + json_string(key.text()) + ",\"subkeys\":[";
        for (size_t i = 0; i < l.subkeys.size(); ++i)
            out += (i ? "," : "") + json_string(l.subkeys[i]);
        out += "],\"values\":[";
        for (size_t i = 0; i < l.values.size(); ++i)
            out += (i ? "," : "") + value_json(l.values[i].name, l.values[i].value);
        std::printf("%s]}\n", out.c_str());
        return;
    }
    // Subkeys end in a backslash; values are written as a .reg file has them.
    for (const std::string& s : l.subkeys)
        std::printf("%s\\\n", s.c_str());
    for (const zel::reg_entry& e : l.values)
        std::printf("%s=%s\n", e.name.empty() ? "@" : zel::reg_quote(e.name).c_str(),
                    zel::reg_value_text(e.value).c_str());
}

void flush(const context& ctx, const std::string& key_text) {
    const zel::reg_path key = key_arg(key_text);
    auto h = open_hive(ctx);
    zel::reg_key_id id = 0;
    uint32_t code = h->find(key, id);
    if (code == ERROR_SUCCESS)
        code = h->flush();
    if (code != ERROR_SUCCESS)
        hive_failed(*h, code, key);
}

void import(const context& ctx, const std::string& file) {
    zel::reg_file parsed;
    std::string error;
    if (!zel::reg_read_file(file, parsed, error))
        fail(error);
    auto h = open_hive(ctx);
    if (zel::reg_apply(*h, parsed, error) != ERROR_SUCCESS)
        fail(file + ": " + error);
}

} // namespace

void add_registry_commands(CLI::App& app, context& ctx) {
    CLI::App* reg = app.add_subcommand("reg", "read and write the handset's registry hive");
    reg->require_subcommand(1);
    const char* key_help = "full key path, e.g. 'HKCU\\ControlPanel\\Time'";

    auto g = std::make_shared<get_args>();
    CLI::App* get_cmd = reg->add_subcommand("get", "print a value (dword in decimal, text, or "
                                                   "hex bytes)");
    get_cmd->add_option("KEY", g->key, key_help)->required();
    get_cmd->add_option("NAME", g->name, "value name ('' for the default value)")->required();
    get_cmd->add_flag("--json", g->json, "name, type, size and value as one JSON object");
    get_cmd->callback([&ctx, g] { get(ctx, *g); });

    auto s = std::make_shared<set_args>();
    CLI::App* set_cmd = reg->add_subcommand(
        "set", "write a value, creating the key if needed; an existing value keeps its type "
               "unless a type is given");
    set_cmd->add_option("KEY", s->key, key_help)->required();
    set_cmd->add_option("NAME", s->name, "value name")->required();
    set_cmd->add_option("VALUE", s->value, "decimal or 0x-hex for a dword, text, or hex bytes "
                                           "(01,02 or 0102)")
        ->required();
    auto* dword = set_cmd->add_flag("--dword", s->dword, "a 32-bit number (REG_DWORD)");
    auto* sz = set_cmd->add_flag("--sz", s->sz, "text (REG_SZ)");
    auto* binary = set_cmd->add_flag("--binary", s->binary, "bytes (REG_BINARY)");
    dword->excludes(sz)->excludes(binary);
    sz->excludes(binary);
    set_cmd->callback([&ctx, s] { set(ctx, *s); });

    auto d = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* delete_cmd =
        reg->add_subcommand("delete", "remove a value, or without NAME the key and all below it");
    delete_cmd->add_option("KEY", d->first, key_help)->required();
    auto* name = delete_cmd->add_option("NAME", d->second, "value name");
    delete_cmd->callback([&ctx, d, name] {
        remove(ctx, d->first, name->count() ? &d->second : nullptr);
    });

    auto l = std::make_shared<std::pair<std::string, bool>>("", false);
    CLI::App* list_cmd = reg->add_subcommand("list", "subkeys (ending in \\) and values (as in "
                                                     "a .reg file) of a key");
    list_cmd->add_option("KEY", l->first, key_help)->required();
    list_cmd->add_flag("--json", l->second, "one JSON object");
    list_cmd->callback([&ctx, l] { list(ctx, l->first, l->second); });

    auto f = std::make_shared<std::string>();
    CLI::App* flush_cmd = reg->add_subcommand(
        "flush", "make every write to the registry durable (the key is checked; the whole "
                 "hive is flushed)");
    flush_cmd->add_option("ROOT", *f, "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, or a key")
        ->required();
    flush_cmd->callback([&ctx, f] { flush(ctx, *f); });

    auto i = std::make_shared<std::string>();
    CLI::App* import_cmd = reg->add_subcommand(
        "import", "apply a .reg file in one transaction: all of it, or nothing when it has an "
                  "error");
    import_cmd->add_option("FILE", *i, "a .reg file")->required();
    import_cmd->callback([&ctx, i] { import(ctx, *i); });
}

} // namespace zeltime
