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
#include "reg_value_text.h"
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
    set_cmd
        ->add_option("VALUE", s->value,
                     "decimal or 0x-hex for a dword, text, or hex bytes "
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
    delete_cmd->callback(
        [&ctx, d, name] { remove(ctx, d->first, name->count() ? &d->second : nullptr); });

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
