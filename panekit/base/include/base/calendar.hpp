#pragma once
// The headless month calendar: selected date or range, the month and year on
// show, the view (days, months, years), a keyboard cursor and a rule that
// disables dates. Dates are proleptic Gregorian calendar dates; names of
// days and months are English, never the process locale.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calendar {

using Day = std::chrono::year_month_day;

// A single (optional) date, or a range with optional ends.
struct Date {
    struct Single {
        std::optional<Day> date;
        bool operator==(const Single&) const = default;
    };
    struct Range {
        std::optional<Day> start;
        std::optional<Day> end;
        bool operator==(const Range&) const = default;
    };
    std::variant<Single, Range> value = Single{};

    static Date single(std::optional<Day> d) { return Date{Single{d}}; }
    static Date range(std::optional<Day> start, std::optional<Day> end) { return Date{Range{start, end}}; }

    bool is_single() const { return std::holds_alternative<Single>(value); }
    // A set single date, or a range with both ends.
    bool is_complete() const;
    // The single date or the range start.
    std::optional<Day> start() const;
    std::optional<Day> end() const;
    // strftime-style formatting; a complete range gives "a - b"; nothing otherwise.
    std::optional<std::string> format(std::string_view pattern) const;
    bool operator==(const Date&) const = default;
};

// strftime-style formatting of one date: %Y %y %m %d %e %j %B %b %h %A %a %u %w %F %%;
// any other directive is copied as written.
std::string format_day(const Day& d, std::string_view pattern);

// Weekday numbers count from Sunday (0) to Saturday (6).
int weekday_of(const Day& d);

struct Matcher {
    struct Weekdays {
        std::vector<int> days;
    };
    struct Outside {
        std::optional<Day> start, end;
    };
    struct Within {
        std::optional<Day> start, end;
    };
    struct Custom {
        std::function<bool(const Day&)> predicate;
    };
    std::variant<Weekdays, Outside, Within, Custom> rule;

    // True when the date is disabled.
    bool matched(const Day& d) const;
};

// The weeks of a month grid, each 7 dates, starting on `week_start`.
std::vector<std::array<Day, 7>> days_in_month(int year, unsigned month, int week_start);

// A month step that keeps the day of the month, or the month's last day when
// it is shorter; none outside the date type's range.
std::optional<Day> add_months(const Day& d, int months);
std::optional<Day> add_days(const Day& d, int days);

enum class View : std::uint8_t { Day = 0, Month = 1, Year = 2 };

struct Modifiers {
    bool control = false, alt = false, shift = false, platform = false, function = false;
    bool any() const { return control || alt || shift || platform || function; }
};

// What a key did: whether it was handled, and whether to stop its propagation.
struct KeyResult {
    bool handled = false;
    bool stop = false;
    // A selection that became complete.
    std::optional<Date> emitted;
};

// The calendar's state without the entity around it.
struct CalendarModel {
    std::vector<std::vector<int>> years;  // pages of up to 20 years
    unsigned number_of_months = 1;
    std::shared_ptr<const Matcher> disabled_matcher;
    Date date;
    Day today;
    int year = 1970;
    std::size_t year_page = 0;
    std::optional<Day> focused_date;
    View view = View::Day;
    unsigned month = 1;

    // Shows today's month with years today − 50 … today + 49.
    static CalendarModel make(Day today);

    // start … end − 1 in pages of 20; the page holding `year`, else 0.
    void apply_year_range(int start, int end);
    bool is_disabled(const Day& d) const { return disabled_matcher && disabled_matcher->matched(d); }
    // Stores `date` unless the matcher refuses it; moves the view to it.
    bool apply_date(const Date& date);
    // A click on a day or Enter; returns the complete selection when one results.
    std::optional<Date> activate_date(const Day& d);
    KeyResult on_key_down(std::string_view key, Modifiers modifiers);

    // Header navigation: one month in the day view, one page in the year view.
    bool previous_enabled() const;
    bool next_enabled() const;
    void previous();
    void next();
};

}  // namespace calendar
