/*
 * Opens the settings window on the global host, at most one at a time through a slot kept in an
 * app global. The builder titles the window, makes the panel with its close callback and then
 * focuses it; the test report also gets the number of models the panel lists.
 */
#include "secondary_windows/settings_window.hpp"

#include "settings_panel/settings_panel.hpp"
#include "globals/app_globals.hpp"
#include "secondary_windows/secondary_windows.hpp"
#include "secondary_windows/view_window.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

namespace {

// Passed on as a function, so the slot is looked up from the app instead of being held by
// reference.
WindowSlot& settings_slot(platform::App& app) { return app.default_global<SettingsWindowGlobal>().slot; }

}  // namespace

platform::NativeWindowOptions settings_window_options() { return auxiliary_window_options({900, 556}, {900, 556}); }

void open_settings_window(platform::App& app) {
    WindowHost* host = global_host(app, "settings");
    if (!host) return;
    auto build = [](WindowHost& h, platform::Window& w, platform::App& a) {
        w.set_title("Settings");
        auto panel = a.new_entity<SettingsPanel>([&](SettingsPanel::Cx& cx) {
            SettingsPanel p(w, cx);
            // Captures the host's address and the window's id, so the host must outlive the panel.
            p.set_on_close([host = &h, id = w.id()](platform::App& app) { close_window_later(app, *host, id); });
            return p;
        });
        w.focus(panel.read(a).focus_handle());
        return panel;
    };
    auto values = [](const SettingsPanel& p) {
        return std::map<std::string, std::string>{{"settings_models", std::to_string(p.ollama_models().size())}};
    };
    // Ids without drawn bounds are left out of the report, so the list may name elements that are
    // not on show; one that is appears as, say, "settings.keymap-filter".
    open_once_with_view<SettingsPanel>(app, *host, &settings_slot, settings_window_options(), build,
                                       {"settings",
                                        {"app-settings", "change_default_dir", "default-dir-field", "0-2", "item-0", "0-4", "edit-cmd-s-Save",
                                         "keymap-recording-banner", "keymap-filter",
                                         "clash-shift-alt-left-PromoteSubtree-Input",
                                         "clash-alt-shift-left-TableDeleteColumn-Input"},
                                        values});
}

}  // namespace quorvel
