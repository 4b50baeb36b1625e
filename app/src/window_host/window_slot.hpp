#pragma once
// The auxiliary windows (the preview pop-out, the about, the feedback and the
// settings window) exist at most once each. Each has a slot in an application global:
// the id of its open window, and a mark set from the moment a window is asked
// for until the task that opens it has stored the id or failed. So asking
// again brings the open window to the front, asking while it is still being
// opened does nothing, and only a slot whose window has closed (its id no
// longer names an open window) opens a new one. Ids are never reused, so a
// stale slot cannot mistake another window for its own. UI thread only.
#include <functional>
#include <optional>

#include "platform/app.hpp"
#include "platform/result.hpp"
#include "platform/window.hpp"

namespace quorvel {

class WindowHost;

struct WindowSlot {
    std::optional<platform::WindowId> window;
    bool opening = false;
};

struct AuxiliaryWindows {
    WindowSlot preview_popout;
    WindowSlot about;
    WindowSlot feedback;
};

// Where a window's slot lives among the application's globals.
using SlotAccess = WindowSlot& (*)(platform::App& app);

template <WindowSlot AuxiliaryWindows::*Member>
WindowSlot& auxiliary_slot(platform::App& app) {
    return app.default_global<AuxiliaryWindows>().*Member;
}

// Opens a window and fills it; what the opening task runs.
using WindowOpener = std::function<platform::Result<platform::Window*>(platform::App& app)>;

// Brings the window of `slot` to the front when it is open; otherwise, unless
// one is being opened, marks the slot and starts a detached task that runs
// `open` and keeps the new window's id. A failure to open is logged and
// leaves the slot empty.
void open_window_once(platform::App& app, WindowHost& host, SlotAccess slot, WindowOpener open);

// The open window of `slot`, or null.
platform::Window* slot_window(platform::App& app, SlotAccess slot);

}  // namespace quorvel
