#pragma once
// Tab and Shift+Tab stay inside a panel while it has the keys: the panel's
// container joins the window's focus traps, and its own focus handle becomes
// a tab stop, so the cycle comes back to the panel's list. The registration
// is made again each time the panel takes the keys (the kit's start-up, run
// again on every keymap reload, empties the traps). UI thread only.
#include <memory>
#include <string>

#include "platform/focus.hpp"

namespace platform {
class App;
}

namespace quorvel {

// `keep` holds the trap alive (the manager holds it weakly) for as long as the panel lives.
void trap_tab_in_panel(platform::App& app, const std::string& key, platform::FocusHandle container,
                       std::shared_ptr<platform::FocusHandle>& keep);

}  // namespace quorvel
