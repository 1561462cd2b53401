/*
 * Turns key paths into a root id with a list of names, and back into text, and applies the limits
 * on names and depth. parse_reg_path() takes the root off the front, gives the rest to
 * split_subkey() and checks the depth last. A refusal is false with a one-line reason, and the
 * output may by then be partly filled, so it is to be used only after true.
 */
#include "registry_path.h"

#include "emu/plumbing/printable_text.h"
#include "registry_text.h"

#include <strings.h>

namespace zel {

namespace {

// Gives 0, the id of neither root, for an unknown name. The lengths are compared first because
// strncasecmp over name.size() characters alone would take "HK" for "HKLM".
reg_key_id root_of(std::string_view name) {
    auto is = [&](const char* s) {
        return name.size() == std::char_traits<char>::length(s) &&
               strncasecmp(name.data(), s, name.size()) == 0;
    };
    if (is("HKEY_LOCAL_MACHINE") || is("HKLM"))
        return kRootLocalMachine;
    if (is("HKEY_CURRENT_USER") || is("HKCU"))
        return kRootCurrentUser;
    return 0;
}

} // namespace

std::string reg_path::text() const {
    std::string out = root_name(root);
    for (const std::string& name : names)
        out += "\\" + name;
    return out;
}

const char* root_name(reg_key_id root) {
    return root == kRootLocalMachine  ? "HKEY_LOCAL_MACHINE"
           : root == kRootCurrentUser ? "HKEY_CURRENT_USER"
                                      : "?";
}

// A trailing backslash is refused here, since it leaves an empty last name; parse_reg_path()
// strips such backslashes beforehand.
bool split_subkey(std::string_view text, std::vector<std::string>& names, std::string& error) {
    names.clear();
    if (text.empty())
        return true;
    for (;;) {
        const size_t end = text.find('\\');
        const std::string_view name = text.substr(0, end);
        std::u16string units;
        if (name.empty()) {
            error = "empty key name in the path";
            return false;
        }
        if (name.find('\0') != std::string_view::npos) {
            error = "key name '" + printable_text(name) + "' holds a NUL byte";
            return false;
        }
        if (!utf8_to_utf16(name, units)) {
            error = "key name is not UTF-8 text";
            return false;
        }
        // Counted in UTF-16 units, not bytes or characters: 128 characters outside the basic plane
        // take 256 units and are refused.
        if (units.size() > kMaxKeyNameUnits) {
            error = "key name longer than 255 characters";
            return false;
        }
        names.emplace_back(name);
        if (end == std::string_view::npos)
            return true;
        text.remove_prefix(end + 1);
    }
}

bool parse_reg_path(std::string_view text, reg_path& out, std::string& error) {
    const size_t end = text.find('\\');
    out.root = root_of(text.substr(0, end));
    if (!out.root) {
        error = "unknown root '" + printable_text(text.substr(0, end)) +
                "' (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)";
        return false;
    }
    // "HKLM" and "HKLM\" both leave nothing here, which gives no names and so the root itself.
    std::string_view rest = end == std::string_view::npos ? "" : text.substr(end + 1);
    while (!rest.empty() && rest.back() == '\\')
        rest.remove_suffix(1);
    return split_subkey(rest, out.names, error) && check_key_depth(out, error);
}

bool check_key_depth(const reg_path& path, std::string& error) {
    if (path.names.size() <= kMaxKeyDepth)
        return true;
    error = "a key " + std::to_string(path.names.size()) +
            " levels deep (the registry's keys go at most " + std::to_string(kMaxKeyDepth) +
            " levels below a root)";
    return false;
}

bool check_value_name(std::string_view name, std::string& error) {
    std::u16string units;
    if (!utf8_to_utf16(name, units)) {
        error = "value name is not UTF-8 text";
        return false;
    }
    if (name.find('\0') != std::string_view::npos) {
        error = "value name '" + printable_text(name) + "' holds a NUL byte";
        return false;
    }
    if (units.size() > kMaxValueNameUnits) {
        error = "value name longer than 16383 characters";
        return false;
    }
    return true;
}

std::string printable_key_text(std::string_view text) {
    std::string out;
    size_t budget = kPrintableLimit;
    for (;;) {
        const size_t end = text.find('\\');
        const std::string_view name = text.substr(0, end);
        out += printable_text(name, budget);
        // The limit is used up and more names follow, so the rest is shown as dots. A last name
        // needs no such mark from here.
        if (name.size() >= budget && end != std::string_view::npos)
            return out + "\\...";
        // Going round again requires a name shorter than the budget, so at least 1 is left. Only a
        // last name can be longer, and the function then returns before the budget is used again.
        budget -= name.size();
        if (end == std::string_view::npos)
            return out;
        out += '\\';
        text.remove_prefix(end + 1);
    }
}

} // namespace zel
