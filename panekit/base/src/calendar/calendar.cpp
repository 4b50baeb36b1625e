/*
 * Holds the calendar's logic apart from any drawing: day arithmetic, formatting, matching of
 * disabled days, the week grid of a month, and the model driven by clicks and keys. The model
 * keeps the shown month and year, a focused day and the chosen date. Activating a day builds the
 * next date and sends it through apply_date, which consults the matcher before storing it.
 * Movement keys change only the focused day and the shown month, never the chosen date.
 */
#include "base/calendar.hpp"

#include "platform/time.hpp"

#include <fmt/format.h>

namespace calendar {

using namespace std::chrono;

namespace {

// Shortens the day to fit the month, so 31 becomes 29 in February 2024 and 30 in April.
Day clamp_day(year_month ym, unsigned day) {
    auto last = year_month_day_last(ym.year(), month_day_last(ym.month())).day();
    return Day(ym.year(), ym.month(), std::min(std::chrono::day(day), last));
}

bool in_range(const year& y) { return y.ok() && y >= year(-32767) && y <= year(32767); }

}  // namespace

bool Date::is_complete() const {
    if (auto* s = std::get_if<Single>(&value)) return s->date.has_value();
    const Range& r = std::get<Range>(value);
    return r.start && r.end;
}

std::optional<Day> Date::start() const {
    if (auto* s = std::get_if<Single>(&value)) return s->date;
    return std::get<Range>(value).start;
}

// A single date has no end, so callers that need a span must look at is_single or at both ends.
std::optional<Day> Date::end() const {
    if (is_single()) return std::nullopt;
    return std::get<Range>(value).end;
}

std::optional<std::string> Date::format(std::string_view pattern) const {
    if (auto* s = std::get_if<Single>(&value)) {
        if (!s->date) return std::nullopt;
        return format_day(*s->date, pattern);
    }
    const Range& r = std::get<Range>(value);
    // A range with one end still open gives no text at all rather than half of it.
    if (!r.start || !r.end) return std::nullopt;
    return format_day(*r.start, pattern) + " - " + format_day(*r.end, pattern);
}

// Counts from 0 for Sunday to 6 for Saturday, the numbering that Weekdays rules and week_start use
// as well.
int weekday_of(const Day& d) { return static_cast<int>(weekday(sys_days(d)).c_encoding()); }

std::string format_day(const Day& d, std::string_view pattern) {
    int y = static_cast<int>(d.year());
    unsigned m = static_cast<unsigned>(d.month()), dd = static_cast<unsigned>(d.day());
    int wd = weekday_of(d);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A percent sign in last place has no letter after it and is copied as plain text.
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        char f = pattern[++i];
        switch (f) {
        case 'Y': out += fmt::format("{:04}", y); break;
        // The remainder of a negative year is negative, so 100 is added and the remainder taken
        // again: year -1 gives 99.
        case 'y': out += fmt::format("{:02}", ((y % 100) + 100) % 100); break;
        case 'm': out += fmt::format("{:02}", m); break;
        case 'd': out += fmt::format("{:02}", dd); break;
        case 'e': out += fmt::format("{:>2}", dd); break;
        case 'j': {
            auto jan1 = sys_days(year_month_day(d.year(), January, std::chrono::day(1)));
            // The difference is zero on January 1, hence the added one: February 1 is 31 days
            // later and prints 032.
            out += fmt::format("{:03}", (sys_days(d) - jan1).count() + 1);
            break;
        }
        case 'B': out += platform::time::month_name(static_cast<int>(m)); break;
        case 'b':
        case 'h': out += platform::time::month_abbrev(static_cast<int>(m)); break;
        case 'A': out += platform::time::weekday_name(wd); break;
        case 'a': out += platform::time::weekday_abbrev(wd); break;
        case 'u': out += fmt::format("{}", wd == 0 ? 7 : wd); break;
        case 'w': out += fmt::format("{}", wd); break;
        case 'F': out += fmt::format("{:04}-{:02}-{:02}", y, m, dd); break;
        case '%': out += '%'; break;
        // An unknown letter keeps its percent sign, so the pattern text shows through unchanged.
        default:
            out += '%';
            out += f;
        }
    }
    return out;
}

bool Matcher::matched(const Day& d) const {
    struct Visitor {
        const Day& d;
        bool operator()(const Weekdays& w) const {
            int wd = weekday_of(d);
            for (int x : w.days)
                if (x == wd) return true;
            return false;
        }
        // A missing bound excludes nothing on its side, so a rule with neither bound matches no
        // day. The bounds themselves do not match.
        bool operator()(const Outside& o) const { return (o.start && d < *o.start) || (o.end && d > *o.end); }
        // Here a missing bound is open instead: with neither bound set, every day matches. Both
        // bounds are inclusive.
        bool operator()(const Within& w) const { return (!w.start || d >= *w.start) && (!w.end || d <= *w.end); }
        bool operator()(const Custom& c) const { return c.predicate && c.predicate(d); }
    };
    return std::visit(Visitor{d}, rule);
}

// Returns whole weeks that cover the month, filled up with days of the neighbouring months at both
// ends.
std::vector<std::array<Day, 7>> days_in_month(int y, unsigned m, int week_start) {
    // Counting in months from year 0 lets m lie outside 1 to 12: year 2024 with m = 13 gives
    // 24300, which splits into year 2025 and month 1.
    long long months = static_cast<long long>(y) * 12 + static_cast<long long>(m) - 1;
    // Division truncates toward zero, so negative counts are rounded down by hand: -1 gives year
    // -1, and the next line then gives month 12.
    long long fy = months >= 0 ? months / 12 : -((-months + 11) / 12);
    unsigned fm = static_cast<unsigned>(months - fy * 12) + 1;
    Day first(year(static_cast<int>(fy)), month(fm), std::chrono::day(1));
    Day next = Day(sys_days(year_month(first.year(), first.month()) / last) + days(1));
    // Days to step back to the start of the week. With a Monday start (1), a first on Sunday (0)
    // gives -1, which the second remainder turns into 6.
    int offset = ((weekday_of(first) - week_start) % 7 + 7) % 7;
    sys_days start = sys_days(first) - days(offset);
    long long count = (sys_days(next) - start).count();
    // Rounds up to full weeks: an offset of 2 and 31 days make 33, which becomes 35, or five rows.
    count = (count + 6) / 7 * 7;
    std::vector<std::array<Day, 7>> weeks;
    for (long long w = 0; w < count / 7; ++w) {
        std::array<Day, 7> week;
        for (int i = 0; i < 7; ++i) week[i] = Day(start + days(w * 7 + i));
        weeks.push_back(week);
    }
    return weeks;
}

std::optional<Day> add_days(const Day& d, int n) {
    Day r(sys_days(d) + days(n));
    if (!in_range(r.year())) return std::nullopt;
    return r;
}

std::optional<Day> add_months(const Day& d, int n) {
    year_month ym = year_month(d.year(), d.month()) + months(n);
    if (!in_range(ym.year())) return std::nullopt;
    // Clamping loses the original day: January 31, 2024 plus one month is February 29, and going
    // back one month gives January 29.
    return clamp_day(ym, static_cast<unsigned>(d.day()));
}

CalendarModel CalendarModel::make(Day today) {
    CalendarModel m;
    m.today = today;
    m.year = static_cast<int>(today.year());
    m.month = static_cast<unsigned>(today.month());
    // Needs year to be set already, because the page holding it is looked up. The end is
    // exclusive, so this makes 100 years in five pages of 20.
    m.apply_year_range(m.year - 50, m.year + 50);
    return m;
}

void CalendarModel::apply_year_range(int start, int end) {
    years.clear();
    for (int y = start; y < end; ++y) {
        if (years.empty() || years.back().size() == 20) years.emplace_back();
        years.back().push_back(y);
    }
    // The first page stays selected when year lies outside the given range.
    year_page = 0;
    for (std::size_t i = 0; i < years.size(); ++i)
        for (int y : years[i])
            if (y == year) year_page = i;
}

bool CalendarModel::apply_date(const Date& d) {
    if (disabled_matcher) {
        if (auto* r = std::get_if<Date::Range>(&d.value)) {
            // Only the two ends are tested, so disabled days may lie between them. A range with an
            // open end is not tested here; activate_date checks the clicked day beforehand.
            if (r->start && r->end && (is_disabled(*r->start) || is_disabled(*r->end))) return false;
        } else if (auto s = d.start(); s && is_disabled(*s)) {
            return false;
        }
    }
    date = d;
    // An empty date clears the focus but leaves the shown month and year where they were.
    focused_date = d.start();
    if (focused_date) {
        month = static_cast<unsigned>(focused_date->month());
        year = static_cast<int>(focused_date->year());
    }
    return true;
}

std::optional<Date> CalendarModel::activate_date(const Day& d) {
    if (is_disabled(d)) return std::nullopt;
    Date next;
    if (auto* r = std::get_if<Date::Range>(&date.value)) {
        // The second pick closes the range if it is on or after the start. With a start on the
        // 10th, picking the 15th gives 10 to 15, while picking the 8th starts over from the 8th,
        // as does a pick after a completed range.
        if (r->start && !r->end && d >= *r->start)
            next = Date::range(r->start, d);
        else
            next = Date::range(d, std::nullopt);
    } else {
        next = Date::single(d);
    }
    apply_date(next);
    // The first pick of a range is stored but not reported, so the caller gets a date only once
    // both ends exist.
    if (date.is_complete()) return date;
    return std::nullopt;
}

KeyResult CalendarModel::on_key_down(std::string_view key, Modifiers modifiers) {
    KeyResult result;
    if (view != View::Day || modifiers.any()) return result;
    // With no focused day, keys start from the chosen date's start, or from today if nothing is
    // chosen.
    Day base = focused_date ? *focused_date : date.start().value_or(today);
    if (key == "escape") {
        focused_date.reset();
        // Stop stays false here, unlike for the other handled keys, so CalendarState::on_key_down
        // reports Escape as not taken.
        result.handled = true;
        return result;
    }
    if (key == "enter") {
        result.emitted = activate_date(base);
        result.handled = result.stop = true;
        return result;
    }
    std::optional<Day> moved;
    if (key == "left")
        moved = add_days(base, -1);
    else if (key == "right")
        moved = add_days(base, 1);
    else if (key == "up")
        moved = add_days(base, -7);
    else if (key == "down")
        moved = add_days(base, 7);
    else if (key == "pageup")
        moved = add_months(base, -1);
    else if (key == "pagedown")
        moved = add_months(base, 1);
    else
        return result;
    // A move past the supported years leaves the focus in place, yet the key still counts as
    // handled below.
    if (moved) {
        focused_date = moved;
        month = static_cast<unsigned>(moved->month());
        year = static_cast<int>(moved->year());
    }
    result.handled = result.stop = true;
    return result;
}

bool CalendarModel::previous_enabled() const {
    if (view == View::Month) return false;
    if (view == View::Year) return year_page > 0;
    return true;
}

bool CalendarModel::next_enabled() const {
    if (view == View::Month) return false;
    if (view == View::Year) return year_page + 1 < years.size();
    return true;
}

void CalendarModel::previous() {
    // Besides mirroring the button state, this check keeps year_page from going below zero.
    if (!previous_enabled()) return;
    if (view == View::Year) {
        --year_page;
    } else if (month == 1) {
        month = 12;
        --year;
    } else {
        --month;
    }
}

void CalendarModel::next() {
    if (!next_enabled()) return;
    if (view == View::Year) {
        ++year_page;
    } else if (month == 12) {
        month = 1;
        ++year;
    } else {
        ++month;
    }
}

}  // namespace calendar
