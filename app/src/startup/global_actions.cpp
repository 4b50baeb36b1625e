/*
 * Registers the handlers for actions that belong to the whole app and not to one window. The
 * toggles share one path: flip a flag in the global settings, save a copy, then rebuild the menus
 * from that copy where they depend on the flag. The other handlers pass straight on to a window or
 * the update check. The caller receives the subscriptions and so holds the handlers' registration.
 */
#include "startup/global_actions.hpp"

#include "actions/actions.hpp"
#include "menu/build_menus.hpp"
#include "platform/app.hpp"
#include "platform/log.hpp"
#include "globals/app_globals.hpp"
#include "update/update_checks.hpp"
#include "secondary_windows/secondary_windows.hpp"

namespace quorvel {

namespace {

constexpr const char* global_actions_log_target = "quorvel::actions";

// Flips one flag, saves the whole record, and logs a failed save.
template <class Field>
settings::AppSettings toggle_setting(platform::App& app, Field field, const char* failure) {
    // The copy is taken in the same update as the flip, and saving happens after it. If the save
    // fails, the flag stays flipped for this run.
    settings::AppSettings copy = app.update_global<SettingsGlobal>([&](SettingsGlobal& g, platform::App&) {
        g.settings.*field = !(g.settings.*field);
        return g.settings;
    });
    // The format comes in as a parameter, hence `fmt::runtime`; it needs a `{}` for the error
    // message.
    if (auto saved = copy.save(); !saved) platform::log::error(global_actions_log_target, fmt::runtime(failure), saved.error().message());
    return copy;
}

}  // namespace

std::vector<platform::Subscription> register_global_actions(platform::App& app) {
    using settings::AppSettings;
    std::vector<platform::Subscription> subs;
    subs.push_back(app.on_action<ToggleFocusMode>([](const ToggleFocusMode&, platform::App& a) {
        auto s = toggle_setting(a, &AppSettings::focus_mode, "Failed to save focus_mode setting: {}");
        // The menus are built anew as a whole, so the unchanged flags are passed too.
        platform::set_menus(a, build_menus(s.focus_mode, s.line_numbers, false, false, false, false, s.syntax_highlighting));
    }));
    subs.push_back(app.on_action<ToggleLineNumbers>([](const ToggleLineNumbers&, platform::App& a) {
        auto s = toggle_setting(a, &AppSettings::line_numbers, "Failed to save setting: {}");
        platform::set_menus(a, build_menus(s.focus_mode, s.line_numbers, false, false, false, false, s.syntax_highlighting));
    }));
    subs.push_back(app.on_action<ToggleAnimations>([](const ToggleAnimations&, platform::App& a) {
        // `build_menus` does not take this flag, so the menus stay as they are.
        toggle_setting(a, &AppSettings::animations, "Failed to save setting: {}");
    }));
    subs.push_back(app.on_action<ToggleSyntaxHighlighting>([](const ToggleSyntaxHighlighting&, platform::App& a) {
        auto s = toggle_setting(a, &AppSettings::syntax_highlighting, "Failed to save setting: {}");
        platform::set_menus(a, build_menus(s.focus_mode, s.line_numbers, false, false, false, false, s.syntax_highlighting));
    }));
    subs.push_back(app.on_action<About>([](const About&, platform::App& a) { open_about_window(a); }));
    subs.push_back(app.on_action<ShareFeedback>([](const ShareFeedback&, platform::App& a) { open_feedback_window(a); }));
    subs.push_back(
        app.on_action<CheckForUpdates>([](const CheckForUpdates&, platform::App& a) { start_manual_update_check(a); }));
    return subs;
}

}  // namespace quorvel
