/*
 * Builds the main view around one editor and keeps three subscriptions that drive it. A change in
 * the editor asks for a redraw, and `render` then sets the window title; a change of the settings
 * global goes through `apply_settings` to the editor and the menus; a change of the window's
 * bounds goes to the writer.
 */
#include "windows/app_view.hpp"

#include "component/theme/theme.hpp"
#include "menu/build_menus.hpp"
#include "platform/div.hpp"
#include "startup/app_globals.hpp"
#include "windows/bounds_writer.hpp"
#include "windows/window_host.hpp"

namespace quorvel {

AppView AppView::make(platform::Window& window, WindowHost& host, std::shared_ptr<BoundsWriter> writer, Cx& cx) {
    AppView v;
    v.editor_ = cx.app().new_entity<org_editor::OrgEditor>(
        [&](org_editor::OrgEditor::Cx& ecx) { return org_editor::OrgEditor::make(window, ecx); });
    // The title follows the open document.
    v.subscriptions_.push_back(cx.observe(v.editor_, [](AppView&, Cx& c) { c.notify(); }));
    // The subscriptions are stored in the view, so they last as long as it does.
    v.subscriptions_.push_back(cx.observe_global<SettingsGlobal>([](AppView& self, Cx& c) { self.apply_settings(c); }));
    // `host` is captured by reference and must outlive this subscription; the writer is shared, so
    // the closure keeps it alive.
    v.subscriptions_.push_back(window.observe_bounds([&host, writer](platform::Window& w, platform::App&) {
        writer->changed({host.window_display(w), w.window_bounds()}, host.is_fullscreen(w));
    }));
    return v;
}

// Pushes the values one by one into the editor, then builds the menus anew from the same settings
// and the panel flags. A new setting that the editor needs must be added to this list.
void AppView::apply_settings(Cx& cx) {
    const settings::AppSettings& s = cx.app().global<SettingsGlobal>().settings;
    editor_.update(cx.app(), [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& ecx) {
        e.set_animations_value(s.animations, ecx);
        e.set_focus_mode_value(s.focus_mode, ecx);
        e.set_hide_emphasis_markers(s.hide_emphasis_markers, ecx);
        e.set_use_sub_superscripts(s.use_sub_superscripts, ecx);
        e.set_line_numbers_value(s.line_numbers, ecx);
        e.set_syntax_highlighting_value(s.syntax_highlighting, ecx);
    });
    platform::set_menus(cx.app(), build_menus(s.focus_mode, s.line_numbers, preview_shown, backlinks_shown,
                                              sidebar_shown, graph_shown));
}

platform::AnyElement AppView::render(platform::Window& window, Cx& cx) {
    const component::Theme& theme = component::Theme::global(cx.app());
    const org_editor::OrgEditor& e = editor_.read(cx.app());
    // Set on each draw, which is why the editor's observer only has to call `notify`.
    window.set_title(e.display_name());
    // The minimum height of 0 on both flex levels lets the editor shrink below its content's
    // height, so a long note does not push the layout past the window.
    return platform::AnyElement(platform::div()
                                    .id("main-view")
                                    .flex_col()
                                    .flex_grow(1)
                                    .min_h(platform::px(0))
                                    .bg(theme.colors.background)
                                    .text_color(theme.colors.foreground)
                                    .font_family(theme.mono_font_family)
                                    .text_size(theme.mono_font_size)
                                    .child(platform::div()
                                               .id("editor")
                                               .flex_col()
                                               .flex_grow(1)
                                               .min_h(platform::px(0))
                                               .child(platform::view(e.input()))));
}

}  // namespace quorvel
