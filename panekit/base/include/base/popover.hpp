#pragma once
// The open state of the base popover: opening and closing with focus
// handling, the deferred-popover token and the open-change callback.
//
// The window's focus is reached through `FocusOps`, so the state machine is
// the same for the element and for tests.

#include "base/global_state.hpp"
#include "platform/focus.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class App;
}

namespace popover {

struct FocusOps {
    // The handle of the focused element, if the caller knows it.
    std::function<std::optional<platform::FocusHandle>()> focused;
    std::function<void(const platform::FocusHandle&)> focus;
    // Whether `handle` or an element inside it holds the focus.
    std::function<bool(const platform::FocusHandle&)> contains_focused;
};

class PopoverState {
public:
    explicit PopoverState(platform::FocusHandle own, bool default_open = false)
        : focus_handle(std::move(own)), open(default_open) {}

    platform::FocusHandle focus_handle;
    std::optional<platform::FocusHandle> tracked_focus_handle;
    std::optional<platform::FocusHandle> previous_focus;
    std::function<void(bool)> on_open_change;
    std::shared_ptr<base::DeferredPopoverToken> deferred_token;
    bool open = false;

    // Moves to `to`; false (nothing done, no callback) when already there.
    // `emit` tells the open-change callback; the caller notifies on true.
    bool transition_to(bool to, bool emit, const FocusOps& focus, platform::App& app);
    // Closes with the callback; nothing when closed.
    bool dismiss(const FocusOps& focus, platform::App& app) { return open && transition_to(false, true, focus, app); }
};

}  // namespace popover
