#pragma once
// A calendar date as the timestamp prompt picks it, and the active Org
// timestamp written for it ("<2028-02-29 Tue>").

#include <optional>
#include <string>

#include "platform/time.hpp"

namespace org_editor {

struct CalendarDate {
    int year = 1970;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
    bool operator==(const CalendarDate&) const = default;
};

// "<", the four-digit year, "-", two-digit month, "-", two-digit day, a
// blank, the English three-letter weekday and ">"; none for a date that does
// not exist (such as 2027-02-29).
std::optional<std::string> active_timestamp(const CalendarDate& date);

// Today in local time.
CalendarDate today_local();
// The local date at `now` (the app's clock, so tests can set it).
CalendarDate today_at(platform::time::SystemTime now);

}  // namespace org_editor
