#pragma once
// The date prompt of "insert timestamp". The command saves the text and
// cursor, works out the day and where the picker pops up, and asks the picker
// to open; the editor's view draws the picker (a calendar popup) and commits
// or dismisses it. The picker is reached through `TimestampPicker`, which the
// view implements, so the command itself needs no widget. UI thread only.

#include <cstddef>
#include <optional>
#include <string>

#include "base/calendar.hpp"
#include "platform/geometry.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace org_editor {

// The text and cursor when the prompt opened; they are put back before the
// committed date is inserted.
struct TimestampSnapshot {
    std::string text;
    std::size_t cursor = 0;
    bool operator==(const TimestampSnapshot&) const = default;
};

struct DatePickerPrompt {
    std::optional<TimestampSnapshot> snapshot;
    // Window coordinates of the picker's top left corner.
    platform::Point position;
    bool open = false;
};

class TimestampPicker {
public:
    virtual ~TimestampPicker() = default;
    // Shows `day` without reporting it as a choice, opens the picker and
    // focuses its calendar.
    virtual void open_on(calendar::Day day, platform::Window& window, platform::App& app) = 0;
};

}  // namespace org_editor
