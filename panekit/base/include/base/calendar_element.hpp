#pragma once
// The drawn calendar: a state entity around the calendar model, the calendar
// element (month grids, a month picker or a year picker) whose cells the
// caller styles through an item renderer and a label function, and the date
// picker trigger that turns confirm and cancel into open and close requests.

#include "base/calendar.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace calendar {

// Emitted with the selection when it becomes complete.
struct CalendarEvent {
    Date date;
};

class CalendarState {
public:
    using Cx = platform::Context<CalendarState>;

    // Today from the app's clock in local time; the keys go to the model
    // while the calendar's focus handle is focused.
    static CalendarState make(Cx& cx);
    static CalendarState make(Cx& cx, Day today);

    CalendarModel model;
    platform::FocusHandle focus_handle;

    void set_disabled_matcher_shared(std::shared_ptr<const Matcher> m) { model.disabled_matcher = std::move(m); }
    bool apply_date(const Date& d, Cx& cx);
    // A click or Enter on a day; emits CalendarEvent for a complete selection.
    bool activate_date(const Day& d, Cx& cx);
    // True when the key was taken (its propagation stops).
    bool on_key_down(const platform::Keystroke& key, Cx& cx);

private:
    std::shared_ptr<platform::Subscription> keys_;
};

enum class CalendarItemKind : std::uint8_t { Previous, MonthToggle, YearToggle, Next, Weekday, Day, Month, Year };
const char* to_string(CalendarItemKind k);

struct ItemState {
    bool selected = false;
    bool in_range = false;
    bool muted = false;
    bool disabled = false;
    bool today = false;
    CalendarItemKind kind = CalendarItemKind::Day;
};

class CalendarItem {
public:
    CalendarItem(platform::ElementId id, ItemState state) : div_(platform::div().id(id)), state_(state), id_(std::move(id)) {}
    // The text becomes the accessible label and a text child.
    CalendarItem with_label(std::string text) &&;
    // Only the content goes: the cell keeps its click handler and label.
    CalendarItem clear_children() && { div_ = std::move(div_).clear_children(); return std::move(*this); }
    platform::Div& div() { return div_; }
    const ItemState& state() const { return state_; }
    const std::string& label() const { return label_; }
    platform::AnyElement into_element() && { return platform::AnyElement(std::move(div_)); }

private:
    platform::Div div_;
    ItemState state_;
    platform::ElementId id_;
    std::string label_;
};

class Calendar {
public:
    using ItemRenderer = std::function<platform::AnyElement(CalendarItem, const ItemState&, platform::Window&, platform::App&)>;
    using LabelFn = std::function<std::string(CalendarItemKind, std::int32_t)>;

    Calendar(platform::ElementId id, platform::Entity<CalendarState> state) : id_(std::move(id)), state_(std::move(state)) {}
    Calendar item(ItemRenderer r) && { renderer_ = std::make_shared<ItemRenderer>(std::move(r)); return std::move(*this); }
    Calendar label(LabelFn f) && { label_ = std::make_shared<LabelFn>(std::move(f)); return std::move(*this); }
    Calendar number_of_months(unsigned n) && { months_ = n < 1 ? 1 : n; return std::move(*this); }
    // 0 Sunday … 6 Saturday.
    Calendar week_start(int weekday) && { week_start_ = ((weekday % 7) + 7) % 7; return std::move(*this); }
    Calendar style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    platform::Entity<CalendarState> state_;
    std::shared_ptr<ItemRenderer> renderer_;
    std::shared_ptr<LabelFn> label_;
    platform::StyleRefinement style_;
    unsigned months_ = 1;
    int week_start_ = 0;
};

// The default label: "‹", "›", else the value in decimal.
std::string default_label(CalendarItemKind kind, std::int32_t value);

}  // namespace calendar

namespace base {

// A focusable trigger: ui::Confirm asks to open, ui::Cancel to close.
class DatePicker {
public:
    using Request = std::function<void(bool open, platform::Window&, platform::App&)>;
    explicit DatePicker(platform::FocusHandle focus) : focus_(std::move(focus)) {}
    platform::Div& inner() { return inner_; }
    DatePicker open(bool on) && { open_ = on; return std::move(*this); }
    DatePicker disabled(bool on) && { disabled_ = on; return std::move(*this); }
    DatePicker on_request(Request f) && { on_request_ = std::make_shared<Request>(std::move(f)); return std::move(*this); }
    DatePicker style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    DatePicker child(platform::AnyElement c) && { inner_ = std::move(inner_).child(std::move(c)); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div inner_;
    platform::FocusHandle focus_;
    platform::StyleRefinement style_;
    std::shared_ptr<Request> on_request_;
    bool open_ = false;
    bool disabled_ = false;
};

}  // namespace base
