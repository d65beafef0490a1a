/*
 * Pins down the text form of a DateTime, month/day/year with a 24-hour time in fixed-width fields,
 * from both directions. One table fixes what FormatDateText writes, a walk over the years 1 to
 * 9999 feeds that output back through ParseDateText, and a last table lists near misses that must
 * give an empty optional. The walk alone would not notice a mistake made the same way in both
 * functions, so the fixed texts matter as much.
 */
#include "engine/time/DateText.h"

#include <gtest/gtest.h>

namespace {

using engine::DateTime;
using engine::FormatDateText;
using engine::MakeDate;
using engine::ParseDateText;

TEST(DateText, FormatsMonthDayYearAndTheTimeOfDay) {
    struct Case {
        DateTime date;
        const char* text;
    };
    for (auto [date, text] : {
             Case{engine::kMinDate, "01/01/0001 00:00:00"},
             {MakeDate(2024, 3, 5, 14, 22, 33), "03/05/2024 14:22:33"},
             {MakeDate(2024, 12, 31, 23, 59, 59, 999), "12/31/2024 23:59:59"},  // fraction dropped, not rounded
             {MakeDate(2024, 2, 29, 0, 0, 0, 1), "02/29/2024 00:00:00"},
             {MakeDate(1970, 1, 1), "01/01/1970 00:00:00"},
             {MakeDate(1969, 12, 31, 23, 59, 59, 500), "12/31/1969 23:59:59"},  // before 1970: not into the next second
             {MakeDate(1900, 7, 4, 9, 5, 7), "07/04/1900 09:05:07"},
             {MakeDate(9999, 12, 31, 23, 59, 59), "12/31/9999 23:59:59"},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatDateText(date), text);
    }
}

TEST(DateText, ReadsBackWhatItWritesToTheSecond) {
    // Walks the whole range of years with an odd step, so that every month, leap days and times
    // of day on both sides of 1970 come up.
    using namespace std::chrono;
    const DateTime last = MakeDate(9999, 12, 31, 23, 59, 59, 999);
    int checked = 0;
    // One step is 97 days, 7 hours, 1 minute, 1 second and 1 millisecond, which gives about 37,500
    // dates with changing fractions.
    for (DateTime date = engine::kMinDate; date <= last; date += hours{24 * 97 + 7} + milliseconds{61'001}) {
        std::string text = FormatDateText(date);
        std::optional<DateTime> read = ParseDateText(text);
        ASSERT_TRUE(read.has_value()) << text;
        // The text carries no milliseconds, so the expected value is rounded down. floor does that
        // before 1970 too, where cutting toward zero would land one second late.
        ASSERT_EQ(*read, floor<seconds>(date)) << text;
        ++checked;
    }
    EXPECT_GT(checked, 30'000);
    EXPECT_EQ(ParseDateText("02/29/2000 12:00:00"), MakeDate(2000, 2, 29, 12));
}

TEST(DateText, RejectsEveryOtherText) {
    // Wrong shapes come first, then fields out of range, then signs: "+1" and "-1" fill two
    // characters, so a length check alone would let them through.
    for (const char* text : {
             "",
             "03/05/2024",
             "03/05/2024 14:22",
             "3/5/2024 14:22:33",
             "03/05/24 14:22:33",
             "2024/03/05 14:22:33",
             "03-05-2024 14:22:33",
             "03/05/2024T14:22:33",
             "03/05/2024 14:22:33Z",
             "03/05/2024 14:22:33.5",
             "03/05/2024 14:22:33 ",
             " 03/05/2024 14:22:33",
             "03/05/2024 2:22:33 PM",
             "13/01/2024 00:00:00",
             "00/10/2024 00:00:00",
             "10/00/2024 00:00:00",
             "02/30/2024 00:00:00",
             "02/29/2023 00:00:00",
             "02/29/1900 00:00:00",
             "04/31/2024 00:00:00",
             "01/01/0000 00:00:00",
             "01/01/2024 24:00:00",
             "01/01/2024 23:60:00",
             "01/01/2024 23:59:60",
             "+1/01/2024 00:00:00",
             "01/01/2024 -1:00:00",
             "0\xb9/01/2024 00:00:00",  // a byte outside ASCII where a digit belongs
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDateText(text).has_value());
    }
}

}  // namespace
