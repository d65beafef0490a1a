/*
 * Parses a Date header by trying three fixed layouts in turn, each with its own Reader over the
 * whole text. The steps are chained with &&, so the first one that does not fit ends the attempt,
 * and rest.empty() refuses trailing text. Make then checks the numbers as a calendar date and
 * time; if it refuses them, no further layout is tried.
 */
#include "platform/net/HttpDate.h"

#include <array>
#include <chrono>

namespace platform {
namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads from the front of a text, each step true only when the text goes on as expected.
struct Reader {
    std::string_view rest;

    bool Literal(std::string_view word) {
        // A word that does not fit leaves `rest` as it was, which is what lets OneOf try the next
        // word and the asctime form test for a blank.
        if (!rest.starts_with(word)) return false;
        rest.remove_prefix(word.size());
        return true;
    }
    // Exactly `count` digits.
    bool Digits(std::size_t count, int& value) {
        // `rest` moves on only when all the digits are there, but `value` may already have changed
        // on a failure. That does no harm in ParseHttpDate, as a layout that fits has set every
        // number again before Make sees it.
        if (rest.size() < count) return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (rest[i] < '0' || rest[i] > '9') return false;
            value = value * 10 + (rest[i] - '0');
        }
        rest.remove_prefix(count);
        return true;
    }
    template <std::size_t N>
    bool OneOf(const std::array<std::string_view, N>& words, int* index = nullptr) {
        // The first word that fits wins, even as the start of a longer one: "Sun" is taken from
        // "Sunday", and the ", " expected next then fails the short layout.
        for (std::size_t i = 0; i < N; ++i)
            if (Literal(words[i])) {
                if (index) *index = static_cast<int>(i);
                return true;
            }
        return false;
    }
    // "08:49:37"
    bool Time(int& h, int& m, int& s) {
        return Digits(2, h) && Literal(":") && Digits(2, m) && Literal(":") && Digits(2, s);
    }
};

std::optional<engine::DateTime> Make(int y, int month, int d, int h, int mi, int s) {
    // ok() refuses days the month does not have, such as 00 or 30 Feb. The other numbers need no
    // lower bound, since Digits accepts no sign.
    const year_month_day date{year{y}, std::chrono::month{static_cast<unsigned>(month)}, day{static_cast<unsigned>(d)}};
    // A leap second (60) is read as the last second of its minute.
    if (!date.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    return engine::MakeDate(y, static_cast<unsigned>(month), static_cast<unsigned>(d), h, mi, s > 59 ? 59 : s);
}

}  // namespace

std::optional<engine::DateTime> ParseHttpDate(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Sun, 06 Nov 1994 08:49:37 GMT
    {
        Reader r{text};
        if (r.OneOf(kDays) && r.Literal(", ") && r.Digits(2, d) && r.Literal(" ") && r.OneOf(kMonths, &mo) &&
            r.Literal(" ") && r.Digits(4, y) && r.Literal(" ") && r.Time(h, mi, s) && r.Literal(" GMT") &&
            r.rest.empty())
            return Make(y, mo + 1, d, h, mi, s);
    }
    // Sunday, 06-Nov-94 08:49:37 GMT
    {
        // A new Reader, because the failed attempt above may have used up part of its text.
        Reader r{text};
        if (r.OneOf(kLongDays) && r.Literal(", ") && r.Digits(2, d) && r.Literal("-") && r.OneOf(kMonths, &mo) &&
            r.Literal("-") && r.Digits(2, y) && r.Literal(" ") && r.Time(h, mi, s) && r.Literal(" GMT") &&
            r.rest.empty())
            return Make(y < 70 ? 2000 + y : 1900 + y, mo + 1, d, h, mi, s);
    }
    // Sun Nov  6 08:49:37 1994 (the day padded with a blank)
    {
        Reader r{text};
        // One blank is already read, so a second means a one-digit day: "Nov  6" reads 6, "Nov 16"
        // reads 16.
        if (r.OneOf(kDays) && r.Literal(" ") && r.OneOf(kMonths, &mo) && r.Literal(" ") &&
            (r.Literal(" ") ? r.Digits(1, d) : r.Digits(2, d)) && r.Literal(" ") && r.Time(h, mi, s) &&
            r.Literal(" ") && r.Digits(4, y) && r.rest.empty())
            return Make(y, mo + 1, d, h, mi, s);
    }
    return std::nullopt;
}

}  // namespace platform
