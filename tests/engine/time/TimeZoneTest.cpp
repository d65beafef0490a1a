/*
 * Checks conversion between UTC and the wall clock, first on TimeZone itself and then through
 * clocks that carry a zone. Where a named zone is needed, a ScopedTz is created first and
 * TimeZone::System() or SystemClock is asked afterwards, because both take their zone from TZ.
 * Tests that depend on summer-time rules are skipped where kNoZoneRules applies. Fixed offsets
 * need neither step.
 */
#include "engine/time/TimeZone.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/time/Clock.h"
#include "support/ScopedTz.h"
#include "support/WebBuild.h"

namespace {

using namespace std::chrono;
using engine::DateTime;
using engine::MakeDate;
using engine::TimeZone;
using testing_support::ScopedTz;

TEST(TimeZone, FollowsTheZoneRulesAcrossSummerTimeChanges) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    struct Case {
        const char* tz;
        DateTime utc;
        int offset;
    };
    // 2026: the EU changes at 01:00 UTC on 29 March and 25 October, the US at 02:00 local on
    // 8 March and 1 November.
    for (auto [tz, utc, offset] : {
             // Each change has a row one second before it and one at the instant itself. The US
             // rows are in UTC: 02:00 local is 07:00 in March, counted at -300, but 06:00 in
             // November, counted at -240. The first entry names Case because bare braces give the
             // loop no type to deduce.
             Case{"Europe/Berlin", MakeDate(2026, 1, 15, 12), 60},
             {"Europe/Berlin", MakeDate(2026, 3, 29, 0, 59, 59), 60},
             {"Europe/Berlin", MakeDate(2026, 3, 29, 1), 120},
             {"Europe/Berlin", MakeDate(2026, 10, 25, 0, 59, 59), 120},
             {"Europe/Berlin", MakeDate(2026, 10, 25, 1), 60},
             {"America/New_York", MakeDate(2026, 3, 8, 6, 59, 59), -300},
             {"America/New_York", MakeDate(2026, 3, 8, 7), -240},
             {"America/New_York", MakeDate(2026, 11, 1, 5, 59, 59), -240},
             {"America/New_York", MakeDate(2026, 11, 1, 6), -300},
             {"Asia/Kolkata", MakeDate(2026, 7, 1), 330},
             {"UTC", MakeDate(2026, 7, 1), 0},
         }) {
        SCOPED_TRACE(std::string(tz) + " " + std::to_string(offset));
        ScopedTz scoped(tz);
        TimeZone zone = TimeZone::System();
        EXPECT_EQ(zone.OffsetMinutesAt(utc), offset);
        EXPECT_EQ(zone.ToLocal(utc), utc + minutes{offset});
    }
}

TEST(TimeZone, AWallClockReadingSkippedOrRepeatedHasOneDefinedInstant) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    struct Case {
        const char* tz;
        DateTime local;
        DateTime utc;
    };
    // Berlin's 02:30 on 25 October could be 00:30 UTC at offset 120 or 01:30 at 60, and ToUtc must
    // pick the first. On 29 March 02:30 never shows; less 60 minutes it is 01:30 UTC, which reads
    // as 03:30.
    for (auto [tz, local, utc] : {
             // Repeated hour: the earlier instant, still on summer time.
             Case{"Europe/Berlin", MakeDate(2026, 10, 25, 2, 30), MakeDate(2026, 10, 25, 0, 30)},
             {"America/New_York", MakeDate(2026, 11, 1, 1, 30), MakeDate(2026, 11, 1, 5, 30)},
             // Skipped hour: read with the winter offset, so the clock shows an hour later.
             {"Europe/Berlin", MakeDate(2026, 3, 29, 2, 30), MakeDate(2026, 3, 29, 1, 30)},
             {"America/New_York", MakeDate(2026, 3, 8, 2, 30), MakeDate(2026, 3, 8, 7, 30)},
             // Just outside either change.
             {"Europe/Berlin", MakeDate(2026, 10, 25, 3), MakeDate(2026, 10, 25, 2)},
             {"Europe/Berlin", MakeDate(2026, 3, 29, 1, 59), MakeDate(2026, 3, 29, 0, 59)},
         }) {
        SCOPED_TRACE(tz);
        ScopedTz scoped(tz);
        EXPECT_EQ(TimeZone::System().ToUtc(local), utc);
    }
}

// Tomorrow's 19:00 on the wall clock, as the reminders count it, for a clock in any zone.
DateTime TomorrowAtSevenPm(const engine::Clock& clock) {
    // The day is cut from local time, since 00:01 on 11 June in Berlin is still 10 June in UTC.
    DateTime midnight = floor<days>(clock.LocalNow());
    // Adding on the wall clock before converting lets the offset in force at the target decide the
    // instant.
    return clock.Zone().ToUtc(midnight + days{1} + hours{19});
}

TEST(TimeZone, TomorrowEveningFromJustBeforeAndJustAfterMidnight) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    struct Case {
        DateTime local;
        milliseconds untilEvening;
    };
    for (auto [local, untilEvening] : {
             // From 23:59 the next date starts in one minute, giving 19:01. At 00:01 it is still
             // 23:59 away, and 19 hours more make 42:59.
             Case{MakeDate(2026, 6, 10, 23, 59), hours{19} + minutes{1}},
             {MakeDate(2026, 6, 11, 0, 1), hours{42} + minutes{59}},
         }) {
        for (TimeZone zone : {TimeZone::Fixed(-300), TimeZone::Fixed(0)}) {
            // OffsetMinutesAt is given a local time here, which is harmless only because a fixed
            // zone has the same offset at every instant.
            engine::ManualClock clock(local - minutes{zone.OffsetMinutesAt(local)}, zone);
            ASSERT_EQ(clock.LocalNow(), local);
            EXPECT_EQ(TomorrowAtSevenPm(clock) - clock.UtcNow(), untilEvening);
        }
        ScopedTz berlin("Europe/Berlin");
        engine::ManualClock clock(local - hours{2}, TimeZone::System());
        ASSERT_EQ(clock.LocalNow(), local);
        EXPECT_EQ(TomorrowAtSevenPm(clock) - clock.UtcNow(), untilEvening);
    }
}

TEST(TimeZone, AReminderTenDaysOutStillFallsAtSevenPmAfterTheClocksGoBack) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    ScopedTz berlin("Europe/Berlin");
    // 20 October 2026, noon in Berlin (summer time); the clocks go back on the 25th.
    engine::ManualClock clock(MakeDate(2026, 10, 20, 10), TimeZone::System());
    ASSERT_EQ(clock.LocalNow(), MakeDate(2026, 10, 20, 12));
    ASSERT_EQ(clock.UtcOffsetMinutes(), 120);
    DateTime first = TomorrowAtSevenPm(clock);
    // The ten days are added to the local reading, so 19:00 stays 19:00 and ToUtc then subtracts
    // the winter offset of 60 instead of 120.
    DateTime tenDaysLater = clock.Zone().ToUtc(clock.Zone().ToLocal(first) + days{10});
    EXPECT_EQ(first, MakeDate(2026, 10, 21, 17));
    EXPECT_EQ(tenDaysLater, MakeDate(2026, 10, 31, 18));  // one hour later in UTC than a plain 10 days
    clock.Set(tenDaysLater);
    EXPECT_EQ(clock.LocalNow(), MakeDate(2026, 10, 31, 19));
    EXPECT_EQ(clock.UtcOffsetMinutes(), 60);
}

TEST(TimeZone, TheSystemClockTakesTheZoneThatTzNames) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    ScopedTz newYork("America/New_York");
    engine::SystemClock clock;
    EXPECT_FALSE(clock.Zone().IsFixed());
    EXPECT_EQ(clock.Zone().OffsetMinutesAt(MakeDate(2026, 1, 15)), -300);
    EXPECT_EQ(clock.Zone().OffsetMinutesAt(MakeDate(2026, 7, 15)), -240);
}

TEST(TimeZone, WithoutTzTheSystemDefaultOrUtc) {
    const DateTime winter = MakeDate(2026, 1, 15), summer = MakeDate(2026, 7, 15);
    {
        // An empty TZ means UTC, unlike an unset one, which falls back to the system default
        // checked further down.
        ScopedTz empty("");
        EXPECT_EQ(TimeZone::System().OffsetMinutesAt(winter), 0);
        EXPECT_EQ(TimeZone::System().OffsetMinutesAt(summer), 0);
    }
    {
        ScopedTz unknown("No/Such_Zone");
        EXPECT_EQ(TimeZone::System().OffsetMinutesAt(summer), 0);
    }
    // The machine's own zone is unknown, so its offsets are read through an explicit path and then
    // compared with those found when TZ is unset.
    int systemWinter = 0, systemSummer = 0;
    {
        ScopedTz file(":/etc/localtime");  // what the C library reads when TZ is unset
        systemWinter = TimeZone::System().OffsetMinutesAt(winter);
        systemSummer = TimeZone::System().OffsetMinutesAt(summer);
    }
    ScopedTz unset(nullptr);
    if (!std::filesystem::exists("/etc/localtime")) {
        EXPECT_EQ(systemWinter, 0);
    }
    EXPECT_EQ(TimeZone::System().OffsetMinutesAt(winter), systemWinter);
    EXPECT_EQ(TimeZone::System().OffsetMinutesAt(summer), systemSummer);
}

TEST(TimeZone, AFixedOffsetNeverChanges) {
    engine::ManualClock clock(MakeDate(2026, 10, 25, 0, 30), 90);
    EXPECT_TRUE(clock.Zone().IsFixed());
    EXPECT_EQ(clock.LocalNow(), MakeDate(2026, 10, 25, 2));
    // 180 days from late October runs past the end of March, so a zone with European rules would
    // have changed its offset by then.
    clock.Advance(hours{24 * 180});
    EXPECT_EQ(clock.UtcOffsetMinutes(), 90);
    // This reading is skipped in Berlin, but a fixed zone has no gaps: 02:30 less 90 minutes is
    // 01:00.
    EXPECT_EQ(clock.Zone().ToUtc(MakeDate(2026, 3, 29, 2, 30)), MakeDate(2026, 3, 29, 1));
    // Passing an offset to Set replaces the zone as well as the time; eight hours back from
    // midnight lands in the previous year.
    clock.Set(MakeDate(2026, 1, 1), -480);
    EXPECT_EQ(clock.LocalNow(), MakeDate(2025, 12, 31, 16));
}

}  // namespace
