/*
 * Converts between clock readings and a fixed-width text. Formatting cuts the reading into fields
 * and prints them; parsing checks the layout, reads each field by its position, then checks ranges
 * and the calendar, and gives nothing at the first failure. No state is kept and no zone is
 * applied in either direction.
 */
#include "engine/time/DateText.h"

#include <cstdio>

namespace engine {
namespace {

constexpr std::size_t kTextLength = 19;  // "MM/dd/yyyy HH:mm:ss"

// Reads `count` ASCII digits at `at`; -1 when any of them is not a digit.
int ReadDigits(std::string_view text, std::size_t at, std::size_t count) {
    // There is no bounds check here: the caller must know that the text reaches at + count.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

CivilTime ToCivil(DateTime date) {
    using namespace std::chrono;
    // floor, not a cast: before 1970 a cast would round towards the epoch, into the next second.
    auto whole = floor<seconds>(date);
    auto day = floor<days>(whole);
    year_month_day ymd{day};
    hh_mm_ss clock{whole - day};
    return {static_cast<int>(ymd.year()),           static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day()),       static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count())};
}

std::string FormatDateText(DateTime date) {
    CivilTime t = ToCivil(date);
    // A year of five digits or with a minus sign makes the text longer than 19 characters, so the
    // buffer has room to spare.
    char text[48];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

std::optional<DateTime> ParseDateText(std::string_view text) {
    using namespace std::chrono;
    // The length is tested first, because the indexing after it would read past the end of a
    // shorter text.
    if (text.size() != kTextLength || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    int monthValue = ReadDigits(text, 0, 2);
    int dayValue = ReadDigits(text, 3, 2);
    int yearValue = ReadDigits(text, 6, 4);
    int hourValue = ReadDigits(text, 11, 2);
    int minuteValue = ReadDigits(text, 14, 2);
    int secondValue = ReadDigits(text, 17, 2);
    // A -1 from ReadDigits is also caught here, before month and day are cast to unsigned.
    if (monthValue < 0 || dayValue < 0 || yearValue < 1 || hourValue < 0 || hourValue > 23 || minuteValue < 0 ||
        minuteValue > 59 || secondValue < 0 || secondValue > 59) {
        return std::nullopt;
    }
    year_month_day ymd{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                       day{static_cast<unsigned>(dayValue)}};
    // Month 13, day 0 and 02/29/2023 pass the checks above and are refused here.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return time_point_cast<milliseconds>(sys_days{ymd}) + hours{hourValue} + minutes{minuteValue} +
           seconds{secondValue};
}

}  // namespace engine
