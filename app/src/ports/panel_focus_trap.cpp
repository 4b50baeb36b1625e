/*
 * Makes a panel's container a tab stop and registers it with the application's focus trap manager,
 * installing an empty manager first when there is none.
 */
#include "ports/panel_focus_trap.hpp"

#include "base/focus_trap.hpp"
#include "platform/app.hpp"

namespace quorvel {

void trap_tab_in_panel(platform::App& app, const std::string& key, platform::FocusHandle container,
                       std::shared_ptr<platform::FocusHandle>& keep) {
    container.tab_stop(true);
    // Replacing `keep` lets go of the handle from an earlier call.
    keep = std::make_shared<platform::FocusHandle>(std::move(container));
    if (!app.has_global<focus_trap::FocusTrapManager>()) focus_trap::install_empty_manager(app);
    app.update_global<focus_trap::FocusTrapManager>(
        [&](focus_trap::FocusTrapManager& m, platform::App&) { m.register_trap(key, keep); });
}

}  // namespace quorvel
