/*
 * Maps unit names to the codes of tick_unit and back through one table, in which a name's position
 * is its code.
 */
#include "tick_unit_names.h"

#include "emu/plumbing/printable_text.h"
#include "failure.h"

namespace zel::drive {

const std::vector<std::string>& tick_unit_names() {
    // Index i is the unit of code i: TICK_UNIT_TICKS 0 to TICK_UNIT_HOURS 5.
    static const std::vector<std::string> names{"ticks", "usec", "msec", "secs", "mins", "hours"};
    // Renumbered units stop the build here instead of being silently mistranslated.
    static_assert(TICK_UNIT_TICKS == 0 && TICK_UNIT_USEC == 1 && TICK_UNIT_MSEC == 2 &&
                  TICK_UNIT_SECS == 3 && TICK_UNIT_MINS == 4 && TICK_UNIT_HOURS == 5);
    return names;
}

tick_unit tick_unit_of(const std::string& name) {
    const std::vector<std::string>& names = tick_unit_names();
    // The match is exact, case included: "secs" is found at 3, which is TICK_UNIT_SECS.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<tick_unit>(i);
    fail("unit '" + zel::printable_text(name) + "': one of ticks, usec, msec, secs, mins, hours",
         failure_kind::argument);
}

} // namespace zel::drive
