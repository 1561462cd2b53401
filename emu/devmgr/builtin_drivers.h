// The built-in drivers of the registry: the subkeys of
// HKEY_LOCAL_MACHINE\Drivers\BuiltIn with their "Dll", "Prefix", "Order" and
// "Index", in the order the device manager loads them (smallest "Order"
// first; drivers without one after all that have one, by key name).
#ifndef ZEL_EMU_DEVMGR_BUILTIN_DRIVERS_H
#define ZEL_EMU_DEVMGR_BUILTIN_DRIVERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class hive;

struct builtin_driver {
    std::string key; // "Drivers\BuiltIn\ZelTime", the driver's registry context
    std::string dll;
    std::string prefix;
    bool has_order = false;
    uint32_t order = 0;
};

// From the hive `h`. Entries without "Dll" or "Prefix" are left out.
std::vector<builtin_driver> builtin_drivers(hive& h);

} // namespace zel

#endif
