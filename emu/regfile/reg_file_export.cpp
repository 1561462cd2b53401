// A key and all below it written as a .reg file, as the platform's editor
// writes one: the version 5.00 header, then each key's header and values,
// a blank line after each, hex lists wrapped to 80 columns.
#include "reg_file.h"

#include "reg_file_syntax.h"

namespace zel {

namespace {

constexpr size_t kLineWidth = 80;

// Whether the parser reads `[text]` back as this key.
bool header_holds(const reg_path& key, const std::string& text) {
    reg_path again;
    std::string why;
    return reg_header_close(text + "]") == text.size() && parse_reg_path(text, again, why) &&
           again.root == key.root && again.names == key.names;
}

// `name=value`, a hex list continued after a comma with '\' and two blanks
// wherever the line would pass kLineWidth.
void append_value(std::string& out, const std::string& name, const std::string& value) {
    const std::string head = name + "=";
    out += head;
    if (value.compare(0, 3, "hex") != 0) {
        out += value + "\n";
        return;
    }
    size_t column = head.size();
    for (char c : value) {
        out += c;
        ++column;
        if (c == ',' && column + 4 > kLineWidth) { // room for "xx,\"
            out += "\\\n  ";
            column = 2;
        }
    }
    out += "\n";
}

struct writer {
    hive& h;
    std::string& out;
    std::string& error;

    uint32_t refuse(const std::string& why) {
        error = why;
        return ERROR_INVALID_PARAMETER;
    }

    uint32_t key(const reg_path& path, reg_listing& listing) {
        if (uint32_t code = h.list(path, listing)) {
            error = h.error();
            return code;
        }
        const std::string text = path.text();
        if (!header_holds(path, text))
            return refuse("key '" + printable_key_text(text) +
                          "' cannot be written as a [key] line");
        out += "[" + text + "]\n";
        for (const reg_entry& e : listing.values) {
            std::string why;
            if (!check_value_name(e.name, why))
                return refuse("in " + printable_key_text(text) + ": " + why);
            append_value(out, reg_name_text(e.name), reg_value_text(e.value));
        }
        out += "\n";
        return ERROR_SUCCESS;
    }

    // Depth first, without recursion: a hive may hold keys deeper than a
    // stack should go.
    uint32_t tree(const reg_path& top) {
        std::vector<reg_path> pending{top};
        while (!pending.empty()) {
            const reg_path path = std::move(pending.back());
            pending.pop_back();
            reg_listing listing;
            if (uint32_t code = key(path, listing))
                return code;
            for (auto it = listing.subkeys.rbegin(); it != listing.subkeys.rend(); ++it) {
                reg_path sub = path;
                sub.names.push_back(*it);
                pending.push_back(std::move(sub));
            }
        }
        return ERROR_SUCCESS;
    }
};

} // namespace

uint32_t reg_export(hive& h, const reg_path& top, std::string& text, std::string& error) {
    text = "Windows Registry Editor Version 5.00\n\n";
    writer w{h, text, error};
    return h.snapshot([&] { return w.tree(top); });
}

} // namespace zel
