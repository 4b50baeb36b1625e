/*
 * A date picker reduced to a date, an open flag and two optional callbacks. Each change stores the
 * new state before calling out, so a callback that reads the picker sees the result.
 */
#include "org_editor/date_picker_port.hpp"

#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/text.hpp"

namespace org_editor {

void SimpleDatePicker::open(CalendarDate date, platform::Point, platform::Window&, platform::App& app) {
    date_ = date;
    open_ = true;
    if (on_changed) on_changed(app);
}

void SimpleDatePicker::choose(CalendarDate date, platform::App& app) {
    date_ = date;
    open_ = false;
    // The choice is reported before the general change, with the picker already closed.
    if (on_chosen) on_chosen(date, app);
    if (on_changed) on_changed(app);
}

void SimpleDatePicker::dismiss(platform::App& app) {
    // Dismissing a closed picker notifies nobody.
    if (!open_) return;
    open_ = false;
    if (on_changed) on_changed(app);
}

// Clearing reports an empty choice and leaves the open flag as it was.
void SimpleDatePicker::clear(platform::App& app) {
    date_.reset();
    if (on_chosen) on_chosen(std::nullopt, app);
    if (on_changed) on_changed(app);
}

platform::AnyElement SimpleDatePicker::render(platform::Window&, platform::App&) {
    // A date that active_timestamp refuses shows as empty text, not as the prompt.
    const std::string shown = date_ ? active_timestamp(*date_).value_or("") : std::string("Select date");
    return platform::div()
        .id("timestamp-picker")
        .p(platform::px(8))
        .bg(platform::white())
        .border(1)
        .border_color(platform::rgb_hex(0x94a3b8).to_hsla())
        .rounded(6)
        .text_color(platform::black())
        .child(platform::text(shown));
}

}  // namespace org_editor
