#pragma once
// The kit's themed month calendar over the base calendar element: translated
// labels (week-day abbreviations, month names), the look of every cell by
// its state (today, selected, in range, muted, disabled) and the frame. The
// grid, navigation, selection and keys belong to the base calendar and its
// state entity. A render-once component with no state of its own.

#include "component/size.hpp"
#include "base/calendar_element.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace component {

// A translation lookup: the text of a key, or nothing when no table has it.
using TextLookup = std::function<std::optional<std::string>(std::string_view key)>;
// The kit's translations in the current locale.
std::optional<std::string> kit_text(std::string_view key);

// The translated month name of 1..12 (the key itself when untranslated); ""
// for any other number.
std::string month_name(std::int32_t month, const TextLookup& lookup = kit_text);

// The text the calendar shows for a label the base calendar asks for.
std::string calendar_label(calendar::CalendarItemKind kind, std::int32_t value, const TextLookup& lookup = kit_text);

// The frame width of one month at `size`, in pixels.
float calendar_month_width(ComponentSize size);

class Calendar {
public:
    Calendar(platform::ElementId id, platform::Entity<calendar::CalendarState> state)
        : id_(std::move(id)), state_(std::move(state)) {}

    Calendar size(ComponentSize s) && { size_ = s; return std::move(*this); }
    // 0 counts as 1.
    Calendar number_of_months(unsigned n) && { months_ = n < 1 ? 1 : n; return std::move(*this); }
    // 0 Sunday … 6 Saturday.
    Calendar week_start(int weekday) && { week_start_ = weekday; return std::move(*this); }
    // Merged over the frame.
    Calendar style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    platform::Entity<calendar::CalendarState> state_;
    platform::StyleRefinement style_;
    ComponentSize size_ = ComponentSize::Medium();
    unsigned months_ = 1;
    int week_start_ = 0;
};

}  // namespace component
