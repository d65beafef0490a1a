/*
 * Runs header texts through platform::ParseHttpDate and compares each result with the expected
 * engine::DateTime, or with nullopt where the text must be refused. Whole optionals are compared,
 * so a refused date, a wrong time and a bad text that gets accepted each fail their row.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/net/HttpDate.h"

namespace {

using engine::MakeDate;

TEST(HttpDate, ReadsTheThreeFormsAServerMaySendAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<engine::DateTime> time;
    };
    // One moment for the first three rows, which spell it as IMF-fixdate, RFC 850 and asctime
    // text.
    const auto nov6 = MakeDate(1994, 11, 6, 8, 49, 37);
    // Two-digit years turn over between 69 and 70: the rows expect 94 to be 1994 and 70 to be
    // 1970, but 69 to be 2069. Second 60 is accepted and held at 59, so the leap second stays in
    // 2016.
    for (const Case& c : {
             Case{"Sun, 06 Nov 1994 08:49:37 GMT", nov6},
             Case{"Sunday, 06-Nov-94 08:49:37 GMT", nov6},
             Case{"Sun Nov  6 08:49:37 1994", nov6},
             Case{"Mon, 04 Jan 2027 19:05:00 GMT", MakeDate(2027, 1, 4, 19, 5, 0)},
             Case{"Thu, 29 Feb 2024 23:59:59 GMT", MakeDate(2024, 2, 29, 23, 59, 59)},
             Case{"Wed, 31 Dec 2016 23:59:60 GMT", MakeDate(2016, 12, 31, 23, 59, 59)},  // a leap second
             Case{"Thursday, 01-Jan-70 00:00:00 GMT", MakeDate(1970, 1, 1)},
             Case{"Monday, 01-Jan-69 00:00:00 GMT", MakeDate(2069, 1, 1)},
             Case{"Fri Dec 31 23:59:59 2027", MakeDate(2027, 12, 31, 23, 59, 59)},
             Case{"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},   // only GMT is HTTP's
             Case{"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},    // the day is two digits
             Case{"Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},   // names are case-sensitive
             Case{"Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},   // no such day
             Case{"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
             Case{"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
             Case{"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},  // nothing may follow
             Case{"Sun, 06 Nov 1994 08:49 GMT", std::nullopt},
             Case{"Xyz, 06 Nov 1994 08:49:37 GMT", std::nullopt},
             Case{"Sun Nov 6 08:49:37 1994", std::nullopt},          // asctime pads the day
             Case{"1994-11-06T08:49:37Z", std::nullopt},
             Case{"", std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseHttpDate(c.text), c.time);
    }
}

}  // namespace
