/*
 * Moves a popover between open and closed, takes the focus on opening and may return it on
 * closing, and reports whether anything changed.
 */
#include "base/popover.hpp"

namespace popover {

bool PopoverState::transition_to(bool to, bool emit, const FocusOps& focus, platform::App& app) {
    if (to == open) return false;
    if (to) {
        previous_focus = focus.focused ? focus.focused() : std::nullopt;
        open = true;
        deferred_token = base::GlobalState::register_deferred_popover(app);
        if (focus.focus) focus.focus(tracked_focus_handle ? *tracked_focus_handle : focus_handle);
    } else {
        open = false;
        deferred_token.reset();
        // Taken out before the check, so no old handle remains when the focus has moved elsewhere
        // and is not returned.
        std::optional<platform::FocusHandle> previous = std::move(previous_focus);
        previous_focus.reset();
        // Only give the focus back when it is still inside the popover.
        if (previous && focus.contains_focused && focus.contains_focused(focus_handle) && focus.focus)
            focus.focus(*previous);
    }
    if (emit && on_open_change) on_open_change(to);
    return true;
}

}  // namespace popover
