/*
 * Converts between clock points, Unix seconds and local calendar fields, and turns those fields
 * into names and short texts. Times are split into seconds and nanoseconds by rounding down, so
 * moments before 1970 still get a nanosecond part from 0 to 999,999,999.
 */
#include "platform/time.hpp"

#include <time.h>

#include <array>

#include <fmt/format.h>

namespace platform::time {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // Division truncates toward zero, so a negative inexact quotient needs one less: -1 /
    // 1'000'000'000 gives 0 and is corrected to -1.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t total_nanoseconds(SystemTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",
                                                      "May",     "June",     "July",      "August",
                                                      "September", "October", "November", "December"};

}  // namespace

std::int64_t unix_seconds(SystemTime t) { return floor_div(total_nanoseconds(t), kNanosPerSecond); }

SystemTime from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
    // The cast to the clock's own tick drops digits finer than the clock can hold.
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::seconds(seconds) +
                                                                       std::chrono::nanoseconds(nanoseconds)));
}

LocalDateTime local_date_time(SystemTime t) {
    const std::int64_t ns = total_nanoseconds(t);
    const std::int64_t seconds = floor_div(ns, kNanosPerSecond);
    // localtime_r may keep using the zone it read first; tzset picks up a changed TZ.
    ::tzset();
    const time_t raw = static_cast<time_t>(seconds);
    struct tm parts {};
    LocalDateTime result;
    // Every time a system_clock point can hold lies well inside what localtime_r
    // handles; should it fail anyway, the epoch is reported.
    if (::localtime_r(&raw, &parts) == nullptr) return result;
    // struct tm counts years from 1900 and months from 0, while month_name expects 1 to 12.
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    // 0 is Sunday, matching the order of kWeekdays.
    result.weekday = parts.tm_wday;
    // One nanosecond before the epoch, ns is -1 and seconds is -1, which leaves 999,999,999.
    result.nanoseconds = ns - seconds * kNanosPerSecond;
    return result;
}

std::string_view weekday_name(int weekday) {
    // The range is tested before the cast, since a negative index would become a huge one.
    return weekday >= 0 && weekday < 7 ? kWeekdays[static_cast<std::size_t>(weekday)] : std::string_view();
}

// An out-of-range weekday stays empty here too, as substr(0, 3) accepts an empty view.
std::string_view weekday_abbrev(int weekday) { return weekday_name(weekday).substr(0, 3); }

std::string_view month_name(int month) {
    return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)] : std::string_view();
}

std::string_view month_abbrev(int month) { return month_name(month).substr(0, 3); }

// Pads with zeros, so year 987 prints as 0987.
std::string format_date(const LocalDateTime& t) { return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day); }

std::string format_hour_minute(const LocalDateTime& t) { return fmt::format("{:02}:{:02}", t.hour, t.minute); }

const Clock& system_clock() {
    // Made on first use and kept until the program ends, so the reference may be stored.
    static const SystemClock clock;
    return clock;
}

}  // namespace platform::time
