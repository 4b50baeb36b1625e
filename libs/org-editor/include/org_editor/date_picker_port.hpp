#pragma once
// What the Org editor needs of a date picker for its timestamp prompt, so
// that the kit's date picker can take the place of the small one here
// without the editor changing: open it at a date and a window position, read
// its date and whether its popup is open, draw it, and hear back when a date
// is chosen (or cleared) and whenever it changed.
//
// UI thread only. The editor installs its two callbacks once, at
// construction; a port keeps them for its lifetime.

#include <functional>
#include <memory>
#include <optional>

#include "org_editor/timestamp.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace org_editor {

class DatePickerPort {
public:
    virtual ~DatePickerPort() = default;

    // Sets the date without telling the chosen-date callback, places the
    // popup at `position` (window pixels) and opens it.
    virtual void open(CalendarDate date, platform::Point position, platform::Window& window, platform::App& app) = 0;
    // The picker's own popup is shown.
    virtual bool is_open() const = 0;
    virtual std::optional<CalendarDate> date() const = 0;
    virtual platform::AnyElement render(platform::Window& window, platform::App& app) = 0;

    // A date was chosen in the picker (none: it was cleared).
    std::function<void(std::optional<CalendarDate>, platform::App&)> on_chosen;
    // The picker changed (opened, closed, moved to another date).
    std::function<void(platform::App&)> on_changed;
};

// The picker used until the kit's date picker lands: a small box showing the
// date, which the keys reach through the editor (Enter commits in the input)
// and a click on the box chooses; Escape is the editor's to route here.
class SimpleDatePicker final : public DatePickerPort {
public:
    void open(CalendarDate date, platform::Point position, platform::Window& window, platform::App& app) override;
    bool is_open() const override { return open_; }
    std::optional<CalendarDate> date() const override { return date_; }
    platform::AnyElement render(platform::Window& window, platform::App& app) override;

    // Moves to a date without telling anyone, as the calendar's arrows do.
    void set_date(CalendarDate date) { date_ = date; }
    // What the kit's picker does on a chosen day, on Escape and on clearing.
    void choose(CalendarDate date, platform::App& app);
    void dismiss(platform::App& app);
    void clear(platform::App& app);

private:
    std::optional<CalendarDate> date_;
    bool open_ = false;
};

}  // namespace org_editor
