// The gallery's date picker: a cleanable single-date picker with two
// presets. It reports the trigger, whether the popup is open, the box of the
// 14th of the month shown, and the last date the picker announced.

#include "gallery/section.hpp"

#include "component/date_picker.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

#include <memory>
#include <optional>

#include <fmt/format.h>

namespace gallery {

namespace date_picker {

using component::DatePicker;
using component::DatePickerState;
using platform::AnyElement;

// Kept outside the elements so that the picker's state lasts from one render to the next. Both
// optionals are empty until the first render; chosen stays "none" until a date is announced.
struct Picked {
    std::optional<platform::Entity<DatePickerState>> state;
    std::optional<platform::Subscription> events;
    std::string chosen = "none";
    int announced = 0;
};

// The id the base calendar gives the cell of `d` in the first month shown.
std::optional<platform::ElementId> day_cell(const calendar::CalendarModel& m, unsigned day_of_month, int week_start) {
    // The week's index is part of the id, so the weeks have to be searched. The month test passes
    // over days of a neighbouring month in the same week. 14 March 2024, found in weeks[2], gives
    // "calendar-2024-03-14-0-2".
    auto weeks = calendar::days_in_month(m.year, m.month, week_start);
    for (std::size_t w = 0; w < weeks.size(); ++w)
        for (const calendar::Day& d : weeks[w])
            if (static_cast<unsigned>(d.month()) == m.month && static_cast<unsigned>(d.day()) == day_of_month)
                return platform::ElementId(fmt::format("calendar-{:04}-{:02}-{:02}-0-{}", static_cast<int>(d.year()),
                                                       static_cast<unsigned>(d.month()), day_of_month, w));
    // Reached when the month has no such day, such as the 31st in April.
    return std::nullopt;
}

}  // namespace date_picker

Section date_picker_section() {
    using namespace date_picker;
    auto picked = std::make_shared<Picked>();
    Section s;
    s.title = "Date picker";
    s.render = [picked](platform::Window& window, platform::App& app) -> AnyElement {
        // Making the state needs a window, which is first at hand here. The guard makes it happen
        // once; a new state on each render would lose the chosen date and the open popup.
        if (!picked->state) {
            picked->state = app.new_entity<DatePickerState>(
                [&](DatePickerState::Cx& cx) { return DatePickerState::make(window, cx); });
            // The subscription is stored in Picked, so its callback holds only a weak pointer and
            // does not keep its own owner alive. Once Picked is gone, lock gives null and the
            // callback returns false without touching anything.
            std::weak_ptr<Picked> weak = picked;
            picked->events = app.subscribe<component::DatePickerEvent>(
                picked->state->id(), [weak](const component::DatePickerEvent& e, platform::App&) {
                    auto p = weak.lock();
                    if (!p) return false;
                    ++p->announced;
                    // An event whose date formats to nothing, as after clearing, is reported as
                    // "none" but still counted.
                    p->chosen = e.date.format("%Y-%m-%d").value_or("none");
                    return true;
                });
        }
        // Worked out on every render, so the presets move on with the date. Rounding the system
        // clock down to days gives the day in UTC.
        auto today = calendar::Day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
        // "This week" counts from today and not from the first day of the week: on the 10th it
        // covers the 10th to the 16th, seven days.
        std::vector<component::DateRangePreset> presets{
            component::DateRangePreset::single("Today", today),
            component::DateRangePreset::range("This week", today, *calendar::add_days(today, 6))};
        return AnyElement(platform::div().w(platform::px(240)).child(
            DatePicker(*picked->state).cleanable().presets(std::move(presets)).into_element()));
    };
    s.report = [picked](platform::Window& window, platform::App& app) -> std::string {
        // Before the first render there is no state to read, so the section adds no lines.
        if (!picked->state) return "";
        const DatePickerState& st = picked->state->read(app);
        auto trigger = window.bounds_of("date-picker-input");
        std::string day = "none";
        // The day's cell is looked up only while the popup is open; otherwise day14 stays "none".
        if (st.open)
            if (auto id = day_cell(st.calendar.read(app).model, 14, st.week_start))
                day = box_text(window.bounds_of(*id));
        return fmt::format("picker={}\npicker_open={}\nday14={}\ndate_chosen={}\ndate_events={}\n",
                           box_text(trigger), st.open ? 1 : 0, day, picked->chosen,
                           picked->announced);
    };
    return s;
}

}  // namespace gallery
