/*
 * Draws the themed calendar. Calendar::render hands the state, the options, a label function and a
 * cell-styling function to calendar::Calendar, which builds the items and has each one dressed by
 * the styling function. Labels go through calendar_label, which turns month and weekday numbers
 * into translation keys. Cell side and month width come from separate per-size tables that have to
 * be changed together, because seven cells plus the frame's padding make up the width.
 */
#include "component/calendar.hpp"

#include "component/i18n.hpp"
#include "component/icon.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

#include <array>

namespace component {

namespace {

using calendar::CalendarItemKind;
using Kind = ComponentSize::Kind;

// A key without a translation comes back unchanged, so a gap in the locale shows on screen instead
// of leaving an empty label.
std::string text_or_key(std::string_view key, const TextLookup& lookup) {
    if (auto t = lookup(key)) return *t;
    return std::string(key);
}

// Side of a square cell in rems. Every kind other than Small and Large shares the 2.0 default, so
// the pixel value of a custom size has no effect here.
float cell_rem(ComponentSize s) { return s.kind == Kind::Small ? 1.75f : s.kind == Kind::Large ? 2.5f : 2.0f; }
float radius_factor(ComponentSize s) { return s.kind == Kind::Small ? 0.5f : s.kind == Kind::Large ? 2.0f : 1.0f; }

}  // namespace

std::optional<std::string> kit_text(std::string_view key) { return i18n::try_translate(i18n::current_locale(), key); }

std::string month_name(std::int32_t month, const TextLookup& lookup) {
    static constexpr std::array<std::string_view, 12> keys{
        "Calendar.month.January", "Calendar.month.February", "Calendar.month.March",     "Calendar.month.April",
        "Calendar.month.May",     "Calendar.month.June",     "Calendar.month.July",      "Calendar.month.August",
        "Calendar.month.September", "Calendar.month.October", "Calendar.month.November", "Calendar.month.December"};
    // Months count from 1, so month 3 reads keys[2]. Anything outside 1 to 12 gives an empty
    // string rather than an index past the table.
    if (month < 1 || month > 12) return {};
    return text_or_key(keys[static_cast<std::size_t>(month - 1)], lookup);
}

std::string calendar_label(CalendarItemKind kind, std::int32_t value, const TextLookup& lookup) {
    switch (kind) {
        case CalendarItemKind::Previous: return "\u2039";
        case CalendarItemKind::Next: return "\u203a";
        case CalendarItemKind::MonthToggle:
        case CalendarItemKind::Month: return month_name(value, lookup);
        case CalendarItemKind::Weekday: {
            // Columns 0 to 5 pass through and everything else, negatives included, becomes 6, so
            // the key stays within the seven weekdays: 3 stays 3, while 6 and 9 both give 6.
            const int column = value >= 0 && value <= 5 ? value : 6;
            return text_or_key("Calendar.week." + std::to_string(column), lookup);
        }
        // The remaining kinds, years among them, are shown as plain decimal numbers without a
        // lookup.
        default: return std::to_string(value);
    }
}

// Width of one month in pixels, frame padding included. With a 16-pixel rem a medium cell is 32
// wide, so seven take 224, and 0.75rem of padding on both sides adds 24, which makes 248.
float calendar_month_width(ComponentSize size) {
    return size.kind == Kind::Small ? 220.0f : size.kind == Kind::Large ? 304.0f : 248.0f;
}

platform::AnyElement Calendar::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    const ComponentSize size = size_;

    auto cell = [&theme, rem, size](calendar::CalendarItem item, const calendar::ItemState& st, platform::Window&,
                                    platform::App&) -> platform::AnyElement {
        if (st.kind == CalendarItemKind::Previous || st.kind == CalendarItemKind::Next) {
            IconName chevron = st.kind == CalendarItemKind::Previous ? IconName::ChevronLeft : IconName::ChevronRight;
            // Drop what the item already holds, or the chevron would be drawn beside it.
            item = std::move(item).clear_children();
            platform::StyleRefinement square;
            square.width = square.height = platform::rems(1);
            item.div() = std::move(item.div()).child(Icon::build(chevron).style(square).into_element());
        }
        const float side = cell_rem(size) * rem;
        // The builder calls consume the div, so it is moved out, restyled and put back into the
        // item at the end. The rules below run in order, and a later one replaces what an earlier
        // one set.
        platform::Div d = std::move(item.div())
                              .flex()
                              .items(platform::Align::center)
                              .justify(platform::Justify::center)
                              .w(platform::px(side))
                              .h(platform::px(side))
                              .rounded(theme.radius * radius_factor(size));
        if (st.kind == CalendarItemKind::Weekday) {
            d = std::move(d).text_size(0.75f * rem).text_color(theme.colors.muted_foreground);
            d.style().text.font_weight = platform::FontWeight{400};
        } else {
            d = std::move(d).text_size(0.875f * rem);
        }
        if (st.kind == CalendarItemKind::MonthToggle || st.kind == CalendarItemKind::YearToggle) {
            d.style().text.font_weight = platform::FontWeight{500};
            // A month name or a year can be wider than a square cell, so the fixed width set above
            // gives way to the content's own.
            d.style().width = platform::auto_length();
            d.style().padding_left = d.style().padding_right = platform::rems(0.5f);
        }
        if (st.kind == CalendarItemKind::Month || st.kind == CalendarItemKind::Year) {
            d.style().width = platform::percent(100);
            d.style().margin_top = d.style().margin_bottom = platform::rems(0.25f);
        }
        if (st.muted) {
            d = std::move(d).text_color(theme.colors.muted_foreground);
            if (st.disabled) d = std::move(d).opacity(0.5f);
        }
        if (st.in_range) d = std::move(d).bg(theme.colors.accent_background).text_color(theme.colors.accent_foreground);
        // Selected items keep their fill under the pointer, and disabled ones and weekday headings
        // do not react to it. The colours are copied so that the hover closure holds no reference
        // to the theme.
        if (st.kind != CalendarItemKind::Weekday && !st.selected && !st.disabled) {
            platform::Background fill = theme.tokens.secondary_hover_background.background;
            platform::Hsla fg = theme.colors.foreground;
            d = std::move(d).hover([fill, fg](platform::StyleRefinement& r) {
                r.background = fill;
                r.text.color = fg;
            });
        }
        // Selection comes last to win over the muted, range and today colours; a selected today
        // looks like any other selected day.
        if (st.selected)
            d = std::move(d).bg(theme.tokens.primary_background.background).text_color(theme.colors.primary_foreground);
        else if (st.today)
            d = std::move(d).bg(theme.colors.accent_background).text_color(theme.colors.accent_foreground);
        item.div() = std::move(d);
        return std::move(item).into_element();
    };

    platform::StyleRefinement frame;
    frame.border_top = frame.border_right = frame.border_bottom = frame.border_left = 1.0f;
    frame.border_color = theme.colors.border;
    frame.corner_radii = platform::Corners<float>::all(theme.radius_lg);
    frame.padding_top = frame.padding_right = frame.padding_bottom = frame.padding_left = platform::rems(0.75f);
    frame.gap_x = frame.gap_y = platform::rems(0.125f);
    frame.width = platform::px(calendar_month_width(size_) * static_cast<float>(months_));
    // Applied after the defaults so that the caller's fields win. The date picker relies on this
    // to remove the border and padding and to set its own width.
    frame.refine(style_);

    return calendar::Calendar(id_, state_)
        .number_of_months(months_)
        .week_start(week_start_)
        .label([](CalendarItemKind kind, std::int32_t value) { return calendar_label(kind, value); })
        .item(std::move(cell))
        .style(std::move(frame))
        .into_element();
}

}  // namespace component
