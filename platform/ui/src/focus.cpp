/*
 * Gives each focus handle built from an app a shared state with a fresh id and passes its requests
 * to the window; a handle without state counts as unfocused.
 */
#include "platform/focus.hpp"

#include "platform/app.hpp"
#include "platform/window.hpp"

namespace platform {

FocusHandle::FocusHandle(App& app) : state_(std::make_shared<State>()) { state_->id = app.fresh_id(); }

void FocusHandle::focus(Window& window) const { window.focus(*this); }
bool FocusHandle::is_focused(const Window& window) const { return state_ && window.is_focused(state_->id); }
bool FocusHandle::contains_focused(const Window& window) const { return state_ && window.contains_focused(state_->id); }

}  // namespace platform
