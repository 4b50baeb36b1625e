/*
 * Turns the main view's toggle commands into changes of its pane flags, closings, display options
 * and theme. `with_toggle_listeners` ties each action to its handler. The animated panes go
 * through `hide_pane` and `show_pane`, which keep the shown flag and the `ClosingFlag` in step,
 * and the saved display options go through `toggle_display_option`. Where a handler installs the
 * menus, it does so after the flags have changed, so the menu shows the new state.
 */
#include "toggles/toggle_handlers.hpp"

#include "actions/actions.hpp"
#include "main_view_port/command_steps.hpp"
#include "main_view_port/view_action.hpp"
#include "component/theme/theme.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "paths/paths.hpp"
#include "platform/log.hpp"
#include "globals/app_globals.hpp"
#include "kit/theme_fonts.hpp"
#include "secondary_windows/settings_window.hpp"
#include "secondary_windows/secondary_windows.hpp"

namespace quorvel {

namespace {

constexpr const char* toggle_handlers_log_target = "quorvel";

using org_editor::OrgEditor;

// Asks the minibuffer, not the settings, so `toggle_view_animations` affects pane closings at once
// although it leaves the setting alone.
bool animations_on(const MainViewPort& view, const platform::App& app) {
    return view.minibuffer().read(app).animations;
}

// Clears the pane's shown flag; with animations the pane stays, closing, for 150 ms.
void hide_pane(MainViewPort& view, bool MainViewPort::*shown, ClosingFlag MainViewPort::*closing, ViewContext& cx) {
    // The shown flag drops at once even when the closing is animated, so a menu built right
    // afterwards already shows the pane as hidden; only the closing flag keeps it in the layout.
    view.*shown = false;
    if (animations_on(view, cx.app())) {
        // `start_closing` asks for the redraw itself, now and again when its timer ends the
        // closing, hence the early return.
        start_closing(view, closing, cx);
        return;
    }
    (view.*closing).clear();
    cx.notify();
}

// Does not redraw; the callers bring the pane's content up to date first and then notify. Clearing
// also raises the token, which disarms old timers: hide at 0 ms (token 1), show at 60 ms (token
// 2), hide at 100 ms (token 3), and the first timer at 150 ms finds 3 instead of 1 and leaves the
// second closing to run until 250 ms.
void show_pane(MainViewPort& view, bool MainViewPort::*shown, ClosingFlag MainViewPort::*closing) {
    view.*shown = true;
    (view.*closing).clear();
}

// Flips one display option in the editor, stores the new value in the
// settings global (its observers follow) and saves the settings.
template <class Flip>
void toggle_display_option(MainViewPort& view, ViewContext& cx, bool settings::AppSettings::*field, Flip flip,
                           const char* failure) {
    platform::App& app = cx.app();
    // The editor's answer is stored, rather than the setting being flipped separately, so the two
    // agree afterwards even if they differed before.
    bool value = view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { return (e.*flip)(ecx); });
    // Returns a copy, so the save to disk runs after the update of the global has ended.
    settings::AppSettings copy = app.update_global<SettingsGlobal>([&](SettingsGlobal& g, platform::App&) {
        g.settings.*field = value;
        return g.settings;
    });
    // `failure` is a format string read at run time and not checked by the compiler, so a new
    // caller's text needs one `{}` for the error message.
    if (auto saved = copy.save(); !saved) platform::log::error(toggle_handlers_log_target, fmt::runtime(failure), saved.error().message());
}

// Gives `toggle_view_animations` the parameter list the other listeners have; the window is not
// used.
void toggle_animations_listener(MainViewPort& view, platform::Window&, ViewContext& cx) {
    toggle_view_animations(view, cx);
}

}  // namespace

void handle_toggle_preview(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    if (view.show_preview) {
        hide_pane(view, &MainViewPort::show_preview, &MainViewPort::preview_closing, cx);
        // The keys come back with the editor at once, not when the fade ends.
        if (view.ports().preview->has_focus(window, cx.app()))
            view.editor().update(cx.app(), [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.focus(window, ecx); });
    } else {
        show_pane(view, &MainViewPort::show_preview, &MainViewPort::preview_closing);
        view.sync_preview(cx);
        cx.notify();
    }
    view.install_menus(cx);
}

void handle_toggle_sidebar(MainViewPort& view, platform::Window&, ViewContext& cx) {
    if (view.show_sidebar) {
        hide_pane(view, &MainViewPort::show_sidebar, &MainViewPort::sidebar_closing, cx);
    } else {
        show_pane(view, &MainViewPort::show_sidebar, &MainViewPort::sidebar_closing);
        // Done only on opening, and before the redraw is requested.
        view.ports().sidebar->reveal_active_file(cx.app());
        cx.notify();
    }
    view.install_menus(cx);
}

void handle_toggle_backlinks(MainViewPort& view, platform::Window&, ViewContext& cx) {
    if (view.show_backlinks) {
        hide_pane(view, &MainViewPort::show_backlinks, &MainViewPort::backlinks_closing, cx);
    } else {
        // The preview goes at once, without its closing.
        view.show_preview = false;
        // Also ends a preview closing that began a moment earlier; its timer then finds a newer
        // token and does nothing.
        view.preview_closing.clear();
        show_pane(view, &MainViewPort::show_backlinks, &MainViewPort::backlinks_closing);
        view.sync_backlinks(cx);
        // Notes moved or written outside the program since the last look.
        view.refresh_notes_index(cx);
        cx.notify();
    }
    view.install_menus(cx);
}

// The graph has no `ClosingFlag`, so it appears and disappears without a closing. `set_shown` is
// told of both directions, while the notes index and the followed file are brought up to date only
// on opening. An editor whose document has no path leaves the graph's followed file unchanged.
void handle_toggle_graph(MainViewPort& view, platform::Window&, ViewContext& cx) {
    view.show_graph = !view.show_graph;
    view.ports().graph_view->set_shown(view.show_graph, cx.app());
    if (view.show_graph) {
        view.refresh_notes_index(cx);
        if (auto path = view.editor().read(cx.app()).document_path()) view.ports().graph_view->follow_file(*path, cx.app());
    }
    view.install_menus(cx);
    cx.notify();
}

void handle_toggle_column_view(MainViewPort& view, platform::Window&, ViewContext& cx) {
    view.show_column_view = !view.show_column_view;
    // Refreshed only on opening, so toggling it off costs no refresh.
    if (view.show_column_view) view.refresh_column_view(cx);
    cx.notify();
}

void handle_pop_out_preview(MainViewPort& view, platform::Window&, ViewContext& cx) {
    platform::App& app = cx.app();
    // A view without a host has nothing to open the window with, so the command does nothing.
    if (!view.host()) return;
    const OrgEditor& e = view.editor().read(app);
    open_preview_popout(app, *view.host(), e.current_text(app), e.document_path(),
                        in_memory_settings(app).buffer_font_size, view.ports().make_preview);
}

void handle_open_settings(MainViewPort&, platform::Window&, ViewContext& cx) { open_settings_window(cx.app()); }

// Everything follows from the mode before the switch: if dark was active, the theme becomes light,
// the window gets `false` for dark, and "light" is saved.
void handle_toggle_theme(MainViewPort&, platform::Window& window, ViewContext& cx) {
    platform::App& app = cx.app();
    bool was_dark = component::Theme::global(app).mode == component::ThemeMode::dark;
    component::Theme::change(was_dark ? component::ThemeMode::light : component::ThemeMode::dark, &window, app);
    set_window_appearance(window, !was_dark);
    // From now on this saved text outranks the settings' mode in `choose_theme_mode`, at the next
    // start as well as on desktop switches.
    settings::AppState::save_theme_mode(was_dark ? "light" : "dark");
    // The mode switch applied the theme's own fonts; the user's choice wins.
    apply_theme_fonts(app, settings::AppSettings::load());
    cx.notify();
}

// No menu is installed here: the change to the settings global reaches the main view's observer,
// which does that.
void handle_toggle_focus_mode(MainViewPort& view, platform::Window&, ViewContext& cx) {
    toggle_display_option(view, cx, &settings::AppSettings::focus_mode, &OrgEditor::toggle_focus_mode,
                          "Failed to save focus_mode setting: {}");
}

void handle_toggle_line_numbers(MainViewPort& view, platform::Window&, ViewContext& cx) {
    toggle_display_option(view, cx, &settings::AppSettings::line_numbers, &OrgEditor::toggle_line_numbers,
                          "Failed to save line_numbers setting: {}");
}

void handle_toggle_syntax_highlighting(MainViewPort& view, platform::Window&, ViewContext& cx) {
    toggle_display_option(view, cx, &settings::AppSettings::syntax_highlighting,
                          &OrgEditor::toggle_syntax_highlighting, "Failed to save syntax_highlighting setting: {}");
}

// Each side flips its own flag, so the editor and the minibuffer match afterwards only if they
// matched before.
void toggle_view_animations(MainViewPort& view, ViewContext& cx) {
    platform::App& app = cx.app();
    view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.toggle_animations(ecx); });
    view.minibuffer().update(app, [](Minibuffer& m, Minibuffer::Cx&) { m.animations = !m.animations; });
}

// The listeners hold the view weakly, so the element tree does not keep it alive. While this view
// is on the focus path, actions such as `ToggleFocusMode` are answered here and not by the
// application-level handlers.
platform::Div with_toggle_listeners(platform::Div root, WeakView view) {
    root = listen_for<TogglePreview>(std::move(root), view, &handle_toggle_preview);
    root = listen_for<sidebar::ToggleSidebar>(std::move(root), view, &handle_toggle_sidebar);
    root = listen_for<ToggleBacklinks>(std::move(root), view, &handle_toggle_backlinks);
    root = listen_for<graph_view::ToggleGraphView>(std::move(root), view, &handle_toggle_graph);
    root = listen_for<column_view::ToggleColumnView>(std::move(root), view, &handle_toggle_column_view);
    root = listen_for<PopOutPreview>(std::move(root), view, &handle_pop_out_preview);
    root = listen_for<ToggleSettingsPanel>(std::move(root), view, &handle_open_settings);
    root = listen_for<ToggleTheme>(std::move(root), view, &handle_toggle_theme);
    root = listen_for<ToggleFocusMode>(std::move(root), view, &handle_toggle_focus_mode);
    root = listen_for<ToggleLineNumbers>(std::move(root), view, &handle_toggle_line_numbers);
    root = listen_for<ToggleSyntaxHighlighting>(std::move(root), view, &handle_toggle_syntax_highlighting);
    root = listen_for<ToggleAnimations>(std::move(root), view, &toggle_animations_listener);
    return root;
}

}  // namespace quorvel
