// The time in an HTTP reply's Date header, which is what the web build's network time reads (a
// browser cannot send UDP). Takes the three forms a server may send: the usual
// "Sun, 06 Nov 1994 08:49:37 GMT", the older "Sunday, 06-Nov-94 08:49:37 GMT" (a two-digit
// year 70 to 99 is 19xx, below 70 20xx) and C's asctime "Sun Nov  6 08:49:37 1994", always in
// UTC. The weekday's name must be one, but is not checked against the date.
#pragma once

#include <optional>
#include <string_view>

#include "engine/time/DateTime.h"

namespace platform {

// The instant `text` names, to the second; nothing when it is not a date in one of the forms.
std::optional<engine::DateTime> ParseHttpDate(std::string_view text);

}  // namespace platform
