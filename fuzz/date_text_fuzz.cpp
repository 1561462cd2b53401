// The command line's dates: any text parses or is refused with a reason; a
// parsed date prints and parses back to the same fields, and the calendar
// takes whatever fields it holds (nothing is checked against the calendar)
// without fault, its seconds count converting back to a date of its range.
#include "fuzz_support.h"
#include "tools/drive/date_text.h"

#include <string>

namespace {

bool same_fields(const jul_date& a, const jul_date& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zel::fuzz::attach_to_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    jul_date date{};
    std::string error;
    if (!zel::drive::parse_date_time(text, date, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal without a reason");
        return 0;
    }
    FUZZ_CHECK(date.day_of_week == 0, "day_of_week is cleared");

    const std::string printed = zel::drive::format_date_time(date);
    jul_date again{};
    FUZZ_CHECK(zel::drive::parse_date_time(printed, again, error), printed + ": " + error);
    FUZZ_CHECK(same_fields(date, again),
               "\"" + printed + "\" does not read back as \"" + text + "\"");

    const uint32_t secs = time_jul_to_secs(&date);
    jul_date back{};
    time_jul_from_secs(secs, &back);
    FUZZ_CHECK(time_jul_to_secs(&back) == secs, "the calendar is not its own inverse");
    FUZZ_CHECK(back.month >= 1 && back.month <= 12 && back.day >= 1 && back.day <= 31 &&
                   back.hour < 24 && back.minute < 60 && back.second < 60 && back.day_of_week < 7,
               "a seconds count gave a date outside the calendar");
    return 0;
}
