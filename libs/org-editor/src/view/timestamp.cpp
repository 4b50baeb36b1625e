/*
 * Converts between clock times, calendar dates and the text of active timestamps, with the weekday
 * computed from the date.
 */
#include "org_editor/timestamp.hpp"

#include <chrono>

#include <fmt/format.h>

#include "platform/time.hpp"

namespace org_editor {

std::optional<std::string> active_timestamp(const CalendarDate& date) {
    namespace chr = std::chrono;
    const chr::year_month_day ymd{chr::year(date.year), chr::month(date.month), chr::day(date.day)};
    // Checked before the weekday is computed: 30 February would otherwise roll over into March.
    // The year limits keep the field at four digits, so year 33 gives 0033 and year 10000 gives
    // nothing.
    if (!ymd.ok() || date.year < 0 || date.year > 9999) return std::nullopt;
    const unsigned weekday = chr::weekday(chr::sys_days(ymd)).c_encoding();  // 0 Sunday
    return fmt::format("<{:04}-{:02}-{:02} {}>", date.year, date.month, date.day,
                       platform::time::weekday_abbrev(static_cast<int>(weekday)));
}

CalendarDate today_at(platform::time::SystemTime now) {
    const auto local = platform::time::local_date_time(now);
    return CalendarDate{local.year, static_cast<unsigned>(local.month), static_cast<unsigned>(local.day)};
}

CalendarDate today_local() { return today_at(platform::time::system_clock().now()); }

}  // namespace org_editor
