#include "timeval.h"

// 1980 is a Tuesday and leap; each common year moves the weekday on by one.
const uint16_t cycle_year_weekday[4] = {1, 3, 4, 5};
const uint16_t cycle_year_start[5] = {0, 366, 731, 1096, 1461};
const uint16_t leap_month_start[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
const uint16_t normal_month_start[13] = {0,   31,  59,  90,  120, 151, 181,
                                         212, 243, 273, 304, 334, 365};
const uint16_t* const month_start_of_year[2] = {normal_month_start, leap_month_start};
