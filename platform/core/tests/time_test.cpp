/*
 * Checks time conversion, formatting, English names and clocks. Fixed instants built from Unix
 * seconds and nanoseconds are turned into local calendar fields or back into whole seconds, and
 * the formatters run on hand-built fields, so they need no time zone. The manual clock is read
 * through the general clock interface, and the system clock is compared with the standard
 * library's.
 */
#include "platform/time.hpp"

#include "env_guard.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace time_test {

namespace time_ = platform::time;

namespace {

// 2024-03-07 09:05:30.123456789 UTC, a Thursday.
const time_::SystemTime kThursdayMorning = time_::from_unix(1709802330, 123456789);

TEST(Time, LocalPartsFollowTheTimeZone) {
    EnvGuard tz("TZ");
    struct Case {
        const char* zone;
        time_::SystemTime t;
        time_::LocalDateTime expected;
    };
    // Expected fields run year, month, day, hour, minute, second, weekday (Sunday is 0),
    // nanosecond. POSIX zone strings count hours west of UTC as positive, so EST5 turns 09:05 into
    // 04:05.
    const Case cases[] = {
        {"UTC0", kThursdayMorning, {2024, 3, 7, 9, 5, 30, 4, 123456789}},
        // Five hours west: still Thursday morning.
        {"EST5", kThursdayMorning, {2024, 3, 7, 4, 5, 30, 4, 123456789}},
        // Ten hours west: Wednesday evening the day before.
        {"HST10", kThursdayMorning, {2024, 3, 6, 23, 5, 30, 3, 123456789}},
        // Across a year end and a leap day.
        {"UTC0", time_::from_unix(1704067199), {2023, 12, 31, 23, 59, 59, 0, 0}},
        {"UTC0", time_::from_unix(1709164800), {2024, 2, 29, 0, 0, 0, 4, 0}},
        // Before the epoch the second still rounds down.
        {"UTC0", time_::from_unix(0, -1), {1969, 12, 31, 23, 59, 59, 3, 999999999}},
    };
    for (const Case& c : cases) {
        // The zone has to be set before the conversion below, whose result depends on it.
        tz.set(c.zone);
        EXPECT_EQ(time_::local_date_time(c.t), c.expected) << c.zone << " " << time_::unix_seconds(c.t);
    }
}

TEST(Time, UnixSecondsRoundDown) {
    EXPECT_EQ(time_::unix_seconds(kThursdayMorning), 1709802330);
    // One nanosecond before the epoch lies in second -1; truncating toward zero would give 0. The
    // exact second -5 in the next check must stay as it is.
    EXPECT_EQ(time_::unix_seconds(time_::from_unix(0, -1)), -1);
    EXPECT_EQ(time_::unix_seconds(time_::from_unix(-5, 0)), -5);
    EXPECT_EQ(time_::unix_seconds(time_::SystemTime()), 0);
}

TEST(Time, FormattingPadsEveryField) {
    const time_::LocalDateTime early{2024, 3, 7, 9, 5, 0, 4, 0};
    EXPECT_EQ(time_::format_date(early), "2024-03-07");
    EXPECT_EQ(time_::format_hour_minute(early), "09:05");
    // A three-digit year shows the padding to four places: 987 becomes 0987.
    const time_::LocalDateTime late{987, 12, 31, 23, 59, 59, 2, 0};
    EXPECT_EQ(time_::format_date(late), "0987-12-31");
    EXPECT_EQ(time_::format_hour_minute(late), "23:59");
}

TEST(Time, EnglishNames) {
    const char* full_days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char* short_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(time_::weekday_name(d), full_days[d]);
        EXPECT_EQ(time_::weekday_abbrev(d), short_days[d]);
    }
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    // Months count from 1 while the array counts from 0, hence m - 1. Weekdays above count from 0
    // in both.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(time_::month_name(m), months[m - 1]);
        EXPECT_EQ(time_::month_abbrev(m), std::string_view(months[m - 1]).substr(0, 3));
    }
    // Numbers just outside the ranges 0 to 6 and 1 to 12 give an empty name.
    EXPECT_EQ(time_::weekday_name(7), "");
    EXPECT_EQ(time_::weekday_abbrev(-1), "");
    EXPECT_EQ(time_::month_name(0), "");
    EXPECT_EQ(time_::month_abbrev(13), "");
}

TEST(Time, ManualClockStandsStillUntilMoved) {
    time_::ManualClock clock(kThursdayMorning);
    // Reading through the base reference shows that changes made on the manual clock reach code
    // that only knows the interface.
    const time_::Clock& source = clock;
    EXPECT_EQ(source.now(), kThursdayMorning);
    clock.advance(std::chrono::minutes(90));
    EXPECT_EQ(time_::unix_seconds(source.now()), 1709802330 + 90 * 60);
    clock.set(time_::from_unix(0));
    // The lambda holds source by reference, so the thread must be joined before the clock goes out
    // of scope.
    std::thread reader([&] { EXPECT_EQ(source.now(), time_::SystemTime()); });
    reader.join();
}

TEST(Time, SystemClockReadsTheSystemTime) {
    const auto before = std::chrono::system_clock::now();
    const auto now = time_::system_clock().now();
    const auto after = std::chrono::system_clock::now();
    // No exact value can be predicted, so the reading is bracketed by two others. Equality is
    // allowed because neighbouring reads may return the same tick.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace

}  // namespace time_test
