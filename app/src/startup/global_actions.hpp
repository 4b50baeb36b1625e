#pragma once
// The application-level handlers of seven actions. They run when no view on
// the focus path handled the action (another window focused, or the menu used
// with nothing focused): four flip a display setting in `SettingsGlobal`,
// save it and, for focus mode and line numbers, install the menu bar again
// with the panel items off (the main view's settings observer then installs it
// with its real panel flags); three open a window or start an update check.
// A failed save is logged and the new value stays in effect for the run.
#include <vector>

#include "platform/subscription.hpp"

namespace platform {
class App;
}

namespace quorvel {

// Registers the handlers, in order: ToggleFocusMode, ToggleLineNumbers,
// ToggleAnimations, ToggleSyntaxHighlighting, About, ShareFeedback,
// CheckForUpdates. The subscriptions keep them installed.
std::vector<platform::Subscription> register_global_actions(platform::App& app);

}  // namespace quorvel
