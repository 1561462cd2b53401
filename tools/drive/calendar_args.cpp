#include "calendar_args.h"

#include "date_text.h"
#include "emu/plumbing/number_text.h"
#include "failure.h"

namespace zel::drive {

uint32_t jul_secs_arg(const std::string& text) {
    uint32_t secs;
    std::string why;
    if (!zel::parse_u32(text, secs, why))
        fail("jul: " + why, failure_kind::argument);
    return secs;
}

jul_date secs_date_arg(const std::string& text) {
    jul_date d;
    std::string why;
    if (!parse_date_time(text, d, why))
        fail("secs: " + why, failure_kind::argument);
    return d;
}

} // namespace zel::drive
