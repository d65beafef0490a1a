// The one text form of a date the game stores: "MM/dd/yyyy HH:mm:ss" (24-hour clock, whole
// seconds, no zone), for example "01/01/0001 00:00:00". Whether the reading is UTC or local is
// the caller's knowledge; this module only turns clock readings into text and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"

namespace engine {

// A clock reading cut into its fields, whole seconds (floored, also before 1970).
struct CivilTime {
    int year;
    unsigned month, day;
    int hour, minute, second;
};
CivilTime ToCivil(DateTime date);

// The text form of `date`, with the fraction of a second dropped (08:15:42.900 gives 08:15:42,
// also before 1970). Years outside 1-9999 have no four-digit form: the text written for them
// is not accepted by ParseDateText.
std::string FormatDateText(DateTime date);

// The date written by FormatDateText, or nothing when `text` is anything else: another layout,
// a day the month does not have (02/30), hour 24, second 60, year 0, blanks or trailing text.
std::optional<DateTime> ParseDateText(std::string_view text);

}  // namespace engine
