#pragma once
// The kit's date field. `DatePickerState` is the entity that owns the chosen
// date (one date or a range), the open flag, the calendar's state entity and
// the picker's focus handle, and emits `DatePickerEvent` when the user picks
// a day or a preset, clears the field, or an owner asks `update_date` to.
// `DatePicker` is the builder that draws one picker over a state every frame:
// a trigger that looks like a text input (the date or a placeholder, a clear
// button or a calendar icon) and, while open, a popup under the trigger with
// preset buttons and a `Calendar`. Focus, Enter and Escape go through the
// base date picker. UI thread only.

#include "component/size.hpp"
#include "base/calendar_element.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/style.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace component {

struct DatePickerEvent {
    calendar::Date date;
};

// A preset with one day sets a single date, one with two a range, whatever
// the picker's own kind.
struct DateRangePreset {
    std::string label;
    std::variant<calendar::Day, std::pair<calendar::Day, calendar::Day>> value;

    static DateRangePreset single(std::string label, calendar::Day d) { return {std::move(label), d}; }
    static DateRangePreset range(std::string label, calendar::Day a, calendar::Day b) {
        return {std::move(label), std::make_pair(a, b)};
    }
    calendar::Date date() const;
};

class DatePickerState {
public:
    using Cx = platform::Context<DatePickerState>;

    // A single-date picker; `make_with_range(true, …)` holds a range.
    static DatePickerState make(platform::Window& window, Cx& cx) { return make_with_range(false, window, cx); }
    static DatePickerState make_with_range(bool is_range, platform::Window& window, Cx& cx);

    platform::FocusHandle focus_handle;
    calendar::Date date;
    bool open = false;
    platform::Entity<calendar::CalendarState> calendar;
    std::string date_format = "%Y/%m/%d";
    std::shared_ptr<const calendar::Matcher> disabled_matcher;
    int week_start = 0;     // Sunday
    platform::Bounds bounds;  // where the picker was drawn last; the popup's anchor

    // Sets the date, closes the popup, emits when asked.
    void update_date(calendar::Date d, bool emit, platform::Window& window, Cx& cx);
    void select_preset(const DateRangePreset& preset, platform::Window& window, Cx& cx);
    // Empties the date (keeping its kind), closes and emits even when it was empty.
    void clean(platform::Window& window, Cx& cx);
    void open_and_focus_calendar(platform::Window& window, Cx& cx);
    // While open, gives the focus back to the picker when it is inside it.
    void focus_back_if_need(platform::Window& window, Cx& cx);

private:
    void set_date(calendar::Date d, Cx& cx);
    std::shared_ptr<platform::Subscription> selection_;
    platform::WindowId window_id_{};
};

class DatePicker {
public:
    explicit DatePicker(platform::Entity<DatePickerState> state);

    DatePicker id(platform::ElementId id) && { id_ = std::move(id); return std::move(*this); }
    DatePicker placeholder(std::string text) && { placeholder_ = std::move(text); return std::move(*this); }
    DatePicker presets(std::vector<DateRangePreset> p) && { presets_ = std::move(p); return std::move(*this); }
    DatePicker size(ComponentSize s) && { size_ = s; return std::move(*this); }
    // 0 counts as 1.
    DatePicker number_of_months(unsigned n) && { months_ = n; return std::move(*this); }
    DatePicker cleanable(bool on = true) && { cleanable_ = on; return std::move(*this); }
    // The input frame: background, border and rounded corners.
    DatePicker appearance(bool on) && { appearance_ = on; return std::move(*this); }
    DatePicker focus_ring(bool on) && { focus_ring_ = on; return std::move(*this); }
    DatePicker disabled(bool on = true) && { disabled_ = on; return std::move(*this); }
    DatePicker style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Entity<DatePickerState> state_;
    platform::ElementId id_;
    std::optional<std::string> placeholder_;
    std::optional<std::vector<DateRangePreset>> presets_;
    platform::StyleRefinement style_;
    ComponentSize size_ = ComponentSize::Medium();
    unsigned months_ = 1;
    bool cleanable_ = false;
    bool appearance_ = true;
    bool focus_ring_ = true;
    bool disabled_ = false;
};

// The popup calendar's width for `months` months at `size`, in pixels.
float date_picker_calendar_width(ComponentSize size, unsigned months);

}  // namespace component
