// reg get | set | delete | list | flush | import | export: the handset's
// registry hive, read and written directly (registry_access.h), whether or
// not the handset runs.
#include "command.h"

#include "emu/plumbing/number_text.h"
#include "emu/regfile/reg_file.h"
#include "record_output.h"
#include "reg_value_text.h"
#include "tools/drive/registry_access.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace zeltime {
using namespace zel::drive;

namespace {

struct get_args {
    std::string key, name;
    bool json = false;
};

// JSON output carries the value's name along; plain output is the bare value, fit for a shell
// variable.
void get(const context& ctx, const get_args& a) {
    const zel::reg_value v = reg_get(ctx.open(), a.key, a.name);
    if (a.json)
        print_record(value_json(a.name, v), true);
    else
        std::printf("%s\n", value_text(v).c_str());
}

// At most one of the type flags is true, which the pairwise exclusions in add_registry_commands
// ensure. All false means that the stored type is to be kept.
struct set_args {
    std::string key, name;
    std::vector<std::string> values;
    bool dword = false, sz = false, expand_sz = false, multi_sz = false, binary = false;
};

// With no type flag, a value keeps the type it has; a new one needs a flag,
// so that "0" never silently becomes the string "0". A multi-string takes
// each VALUE as one of its strings; every other type one VALUE.
void set(const context& ctx, const set_args& a) {
    const zel::dir_handle dir = ctx.open();
    // The registry is asked for the stored type only when no flag is given. As the flags exclude
    // each other, their order in this chain does not matter.
    const uint32_t type = a.dword       ? REG_DWORD
                          : a.sz        ? REG_SZ
                          : a.expand_sz ? REG_EXPAND_SZ
                          : a.multi_sz  ? REG_MULTI_SZ
                          : a.binary    ? REG_BINARY
                                        : reg_kept_type(dir, a.key, a.name);
    if (type == REG_MULTI_SZ) {
        // The stored form ends its list at an empty string, so of "a", "", "b" a reader would see
        // only "a". All strings are checked before anything is written.
        for (const std::string& s : a.values)
            if (s.empty())
                fail("a multi-string holds no empty string (an empty one ends its list)",
                     failure_kind::argument);
        reg_set(dir, a.key, a.name, reg_strings_value(a.values));
        return;
    }
    // This can be checked only now that the type is known: "set KEY NAME a b" with no flag is
    // right when NAME already holds a multi-string and an error when it holds a dword.
    if (a.values.size() != 1)
        fail("one VALUE, unless the value is a multi-string (--multi-sz)", failure_kind::argument);
    const std::string& value = a.values.front();
    zel::reg_value v;
    // The type picks the parser, so the same text "10" becomes the number ten as a dword, two
    // characters as a string, and is read as hex bytes as binary.
    if (type == REG_DWORD) {
        uint32_t n = 0;
        std::string why;
        if (!zel::parse_u32(value, n, why))
            fail(why, failure_kind::argument);
        v = reg_dword_value(n);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        v = reg_string_value(type, value);
    } else {
        v = {REG_BINARY, binary_arg(value)};
    }
    reg_set(dir, a.key, a.name, v);
}

// Both output forms come from one reg_list call, so subkeys and values belong to the same listing.
void list(const context& ctx, const std::string& key_text, bool json) {
    const zel::reg_listing l = reg_list(ctx.open(), key_text);
    if (json) {
        // The path is parsed again just for its text, so that the record shows the key as
        // key.text() writes it and not as it was typed.
        zel::reg_path key;
        std::string why;
        zel::parse_reg_path(key_text, key, why);
        record values = record::array();
        for (const zel::reg_entry& e : l.values)
            values.push_back(value_json(e.name, e.value));
        print_record({{"key", key.text()}, {"subkeys", l.subkeys}, {"values", values}}, true);
        return;
    }
    // Subkeys end in a backslash; values are written as a .reg file has them.
    for (const std::string& s : l.subkeys)
        std::printf("%s\\\n", s.c_str());
    for (const zel::reg_entry& e : l.values)
        std::printf("%s=%s\n", zel::reg_name_text(e.name).c_str(),
                    zel::reg_value_text(e.value).c_str());
}

} // namespace

void add_registry_commands(CLI::App& app, context& ctx) {
    // Each subcommand below keeps its arguments in a shared object that its callback captures,
    // since parsing and callbacks run after this function has returned. The context is captured by
    // reference and must outlive the app.
    CLI::App* reg = app.add_subcommand("reg", "read and write the handset's registry hive");
    reg->require_subcommand(1);
    const char* key_help = "full key path, e.g. 'HKCU\\ControlPanel\\Time'";

    auto g = std::make_shared<get_args>();
    CLI::App* get_cmd = reg->add_subcommand("get", "print a value (dword in decimal, text, or "
                                                   "hex bytes)");
    get_cmd->add_option("KEY", g->key, key_help)->required();
    get_cmd->add_option("NAME", g->name, "value name ('' for the default value)")->required();
    add_json_flag(*get_cmd, g->json);
    get_cmd->callback([&ctx, g] { get(ctx, *g); });

    auto s = std::make_shared<set_args>();
    CLI::App* set_cmd = reg->add_subcommand(
        "set", "write a value, creating the key if needed; an existing value keeps its type "
               "unless a type is given");
    set_cmd->add_option("KEY", s->key, key_help)->required();
    set_cmd->add_option("NAME", s->name, "value name")->required();
    set_cmd
        ->add_option("VALUE", s->values,
                     "decimal or 0x-hex for a dword, text, hex bytes (01,02 or 0102), or for "
                     "a multi-string each of its strings")
        ->required();
    // The options are collected here so that the loops below can exclude each from the others. A
    // new type flag belongs in this list, or it could be given together with another.
    CLI::Option* types[] = {
        set_cmd->add_flag("--dword", s->dword, "a 32-bit number (REG_DWORD)"),
        set_cmd->add_flag("--sz", s->sz, "text (REG_SZ)"),
        set_cmd->add_flag("--expand-sz", s->expand_sz,
                          "text with %NAME% references, expanded by its reader (REG_EXPAND_SZ)"),
        set_cmd->add_flag("--multi-sz", s->multi_sz,
                          "a list of strings, one VALUE each (REG_MULTI_SZ)"),
        set_cmd->add_flag("--binary", s->binary, "bytes (REG_BINARY)"),
    };
    // Takes every ordered pair of the five flags, 20 in all. CLI11 records an exclusion on both
    // options, so the second of each pair changes nothing; the a != b test is needed, because an
    // option that excludes itself is an error there.
    for (CLI::Option* a : types)
        for (CLI::Option* b : types)
            if (a != b)
                a->excludes(b);
    set_cmd->callback([&ctx, s] { set(ctx, *s); });

    // First is the key, second the value name.
    auto d = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* delete_cmd =
        reg->add_subcommand("delete", "remove a value, or without NAME the key and all below it");
    delete_cmd->add_option("KEY", d->first, key_help)->required();
    auto* name = delete_cmd->add_option("NAME", d->second, "value name");
    delete_cmd->callback([&ctx, d, name] {
        // The count, not the text, decides what goes. "delete KEY ''" names the default value and
        // removes only that, while "delete KEY" passes a null pointer and removes the key with all
        // below it. Testing for an empty name would turn the first into the second.
        reg_remove(ctx.open(), d->first, name->count() ? &d->second : nullptr);
    });

    // First is the key, second the JSON flag; the flag needs its false here as the pair is built
    // from both values.
    auto l = std::make_shared<std::pair<std::string, bool>>("", false);
    CLI::App* list_cmd = reg->add_subcommand("list", "subkeys (ending in \\) and values (as in "
                                                     "a .reg file) of a key");
    list_cmd->add_option("KEY", l->first, key_help)->required();
    add_json_flag(*list_cmd, l->second);
    list_cmd->callback([&ctx, l] { list(ctx, l->first, l->second); });

    auto f = std::make_shared<std::string>();
    CLI::App* flush_cmd = reg->add_subcommand(
        "flush", "make every write to the registry durable (the key is checked; the whole "
                 "hive is flushed)");
    flush_cmd->add_option("ROOT", *f, "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, or a key")
        ->required();
    flush_cmd->callback([&ctx, f] { reg_flush(ctx.open(), *f); });

    auto i = std::make_shared<std::string>();
    CLI::App* import_cmd = reg->add_subcommand(
        "import", "apply a .reg file in one transaction: all of it, or nothing when it has an "
                  "error");
    // The shift turns bytes into MiB, rounding down: a limit of 4194304 bytes would read as 4. The
    // help text thus follows the constant.
    import_cmd
        ->add_option("FILE", *i,
                     "a .reg file (UTF-8 or UTF-16LE, at most " +
                         std::to_string(zel::kMaxRegFileBytes >> 20) + " MiB)")
        ->required();
    import_cmd->callback([&ctx, i] {
        // Opened outside the try, so that a failure to open the handset keeps its own kind.
        const zel::dir_handle dir = ctx.open();
        // A file that is missing or that the reader refuses is no fault of
        // the command line, which named it well: it fails (1), as a file
        // that cannot be written does.
        try {
            reg_import(dir, *i);
        } catch (failure& f) {
            // Only argument failures are changed. The failure is caught by reference and thrown on
            // with a bare throw, so the caller gets this same object with its new kind; catching
            // it by value would lose the change.
            if (f.kind == failure_kind::argument)
                f.kind = failure_kind::refused;
            throw;
        }
    });

    // First is the key, second the output file or "-".
    auto x = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* export_cmd = reg->add_subcommand(
        "export", "write a key, its values and everything below it as a .reg file that "
                  "import takes back");
    export_cmd->add_option("KEY", x->first, key_help)->required();
    export_cmd
        ->add_option("FILE", x->second,
                     "the .reg file to write (UTF-8), or - for standard output; an existing "
                     "file is refused unless --force")
        ->required();
    auto force = std::make_shared<bool>(false);
    export_cmd->add_flag("--force,-f", *force, "replace FILE if it exists");
    export_cmd->callback([&ctx, x, force] {
        // The two calls differ in what they do with an existing file: the plain one replaces it,
        // the other refuses it.
        if (*force)
            reg_export_file(ctx.open(), x->first, x->second);
        else
            reg_export_new_file(ctx.open(), x->first, x->second);
    });
}

} // namespace zeltime
