/*
 * Turns the subkeys of one registry key into the list of drivers to load, sorted for loading. Each
 * subkey is listed in turn, and its values are picked by name and checked for type before they
 * enter the record. The result holds copies, so it does not need the hive afterwards.
 */
#include "builtin_drivers.h"

#include "emu/registry/registry_hive.h"
#include "emu/registry/registry_text.h"

#include <algorithm>

namespace zel {

namespace {

bool text_value(const reg_entry& e, std::string& out) {
    return (e.value.type == REG_SZ || e.value.type == REG_EXPAND_SZ) && sz_text(e.value.data, out);
}

bool dword_value(const reg_entry& e, uint32_t& out) {
    if (e.value.type != REG_DWORD || e.value.data.size() != 4)
        return false;
    // Little-endian: the bytes 2C 01 00 00 give 0x012C, 300.
    out = e.value.data[0] | e.value.data[1] << 8 | e.value.data[2] << 16 |
          static_cast<uint32_t>(e.value.data[3]) << 24;
    return true;
}

bool names_equal(const std::string& a, const char* b) {
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                      [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

std::vector<builtin_driver> builtin_drivers(hive& h) {
    std::vector<builtin_driver> out;
    const reg_path builtin{kRootLocalMachine, {"Drivers", "BuiltIn"}};
    reg_listing drivers;
    if (h.list(builtin, drivers) != 0)
        return out; // no built-in drivers at all
    for (const std::string& name : drivers.subkeys) {
        reg_listing values;
        reg_path key = builtin;
        key.names.push_back(name);
        if (h.list(key, values) != 0)
            continue;
        builtin_driver d;
        d.key = "Drivers\\BuiltIn\\" + name;
        for (const reg_entry& e : values.values) {
            // A value of the wrong type counts as missing: an "Order" that is no DWORD leaves the
            // driver unordered, a "Dll" that is no string gets it dropped below.
            if (names_equal(e.name, "Dll"))
                text_value(e, d.dll);
            else if (names_equal(e.name, "Prefix"))
                text_value(e, d.prefix);
            else if (names_equal(e.name, "Order"))
                d.has_order = dword_value(e, d.order);
        }
        if (!d.dll.empty() && !d.prefix.empty())
            out.push_back(d);
    }
    std::stable_sort(out.begin(), out.end(), [](const builtin_driver& a, const builtin_driver& b) {
        // Orders 20, none, 10 come out as 10, 20, none; equal orders, and drivers without one,
        // keep the sequence in which the hive listed them.
        if (a.has_order != b.has_order)
            return a.has_order;
        return a.has_order && a.order < b.order;
    });
    return out;
}

} // namespace zel
