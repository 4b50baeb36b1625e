// The main view's layout: the sidebar, the body (graph, preview, backlinks
// or the editor alone) with the header above the content, and the bottom
// line.
#include "actions/actions.hpp"
#include "commands/command_listeners.hpp"
#include "toggles/toggle_handlers.hpp"
#include "component/button.hpp"
#include "component/icon.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"
#include "keymap/universal_argument.hpp"
#include "main_view/app_view.hpp"
#include "org_commands/command_listeners.hpp"
#include "platform/div.hpp"
#include "platform/svg.hpp"
#include "startup/app_globals.hpp"
#include "update/update_flow.hpp"
#include "windows/window_host.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;
using platform::rems;

namespace {

using org_editor::OrgEditor;

platform::Hsla header_background(const component::Theme& theme) {
    const theme::ThemeColor& c = theme.colors;
    if (theme.mode == component::ThemeMode::dark) return theme::mix_oklab(c.input_border, c.background, 0.3f);
    return c.background;
}

// A plain clickable icon that dispatches its action to the window.
template <class A>
AnyElement icon_button(const char* id, const char* icon, platform::Hsla color, bool selected,
                       platform::Hsla selected_bg) {
    auto button = platform::div()
                      .id(id)
                      .flex_row()
                      .items(platform::Align::center)
                      .justify(platform::Justify::center)
                      .size(px(24))
                      .rounded(4)
                      .cursor(platform::CursorStyle::pointing_hand)
                      .on_click([](const platform::ClickEvent&, platform::Window& w, platform::App&) {
                          w.dispatch_action(A{});
                      })
                      .child(component::Icon().source(component::IconSource::Path(icon)).color(color).into_element());
    if (selected) button = std::move(button).bg(selected_bg);
    return AnyElement(std::move(button));
}

// A 1 px divider that starts a drag: "accent.background" while dragged or hovered.
platform::Div divider_line(const char* id, bool dragging, const theme::ThemeColor& c,
                           platform::Div::Listener<platform::MouseDownEvent> on_down) {
    return platform::div()
        .id(id)
        .w(px(1))
        .h(platform::percent(100))
        .flex_shrink(0)
        .cursor(platform::CursorStyle::resize_left_right)
        .bg(dragging ? c.accent_background : c.border)
        .hover([bg = c.accent_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
        .on_mouse_down(platform::MouseButton::left, std::move(on_down));
}

}  // namespace

AnyElement AppView::update_button(Cx& cx) {
    if (!update_ready && !update_available) return AnyElement();
    auto weak = cx.weak_entity();
    if (update_ready)
        return component::Button("restart-to-update")
            .label("Restart to update")
            .variant(component::ButtonVariant::Primary())
            .size(component::ComponentSize::XSmall())
            .on_click([weak](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                (void)weak.update(a, [&](AppView& v, Cx& c) { click_restart(v, w, c); });
            })
            .into_element();
    return component::Button("update-available")
        .label(update_downloading ? "Downloading updates..." : "Update")
        .variant(component::ButtonVariant::Primary())
        .size(component::ComponentSize::XSmall())
        .disabled(update_downloading)
        .on_click([weak](const platform::ClickEvent&, platform::Window&, platform::App& a) {
            (void)weak.update(a, [&](AppView& v, Cx& c) { click_update(v, c); });
        })
        .into_element();
}

AnyElement AppView::render_header(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const component::Theme& theme = component::Theme::global(app);
    const theme::ThemeColor& c = theme.colors;
    const OrgEditor& e = editor_.read(app);
    WindowHost* host = host_;
    auto header = platform::div()
                      .id("editor-header")
                      .flex_row()
                      .items(platform::Align::center)
                      .gap(px(12))
                      .h(px(40))
                      .flex_shrink(0)
                      .bg(header_background(theme))
                      .border_color(c.title_bar_border)
                      .on_click([host](const platform::ClickEvent& ev, platform::Window& w, platform::App&) {
                          if (ev.up.click_count == 2 && host) host->toggle_maximized(w);
                      });
    header.style().border_bottom = 1;
    header.style().padding_right = px(12);
    header.style().padding_left = px(show_sidebar ? 40 : 80);
    if (!show_sidebar)
        header = std::move(header).child(icon_button<sidebar::ToggleSidebar>(
            "titlebar-sidebar-toggle", "icons/panel-left-open.svg", c.muted_foreground, false, c.accent_background));

    auto name_row = platform::div().flex_row().items(platform::Align::center).gap(px(6)).text_size(0.875f * window.rem_size())
                        .text_color(c.muted_foreground);
    if (e.document().dirty || dirty_dot_fading.on())
        name_row = std::move(name_row).child(
            AnyElement(platform::div().id("dirty-dot").size(px(8)).rounded(4).flex_shrink(0).bg(accent_color())));
    name_row = std::move(name_row).child(AnyElement(platform::div().id("document-name").whitespace_nowrap().child(AnyElement(e.display_name()))));
    header = std::move(header).child(
        AnyElement(platform::div().id("editor-header-left").flex_row().gap(px(12)).child(AnyElement(std::move(name_row)))));
    header = std::move(header).child(AnyElement(platform::div().flex_grow(1)));

    auto right = platform::div().id("editor-header-right").flex_row().items(platform::Align::center).gap(px(8));
    if (AnyElement button = update_button(cx); button) right = std::move(right).child(std::move(button));
    right = std::move(right)
                .child(icon_button<quorvel::PopOutPreview>("preview-popout", "icons/presentation.svg", c.muted_foreground,
                                                           false, c.accent_background))
                .child(icon_button<quorvel::TogglePreview>("preview-toggle", "icons/play.svg", c.muted_foreground,
                                                           show_preview, c.accent_background));
    return AnyElement(std::move(header).child(AnyElement(std::move(right))));
}

AnyElement AppView::render_content(platform::Window&, Cx& cx) {
    auto area = platform::div().id("editor").flex_col().flex_grow(1).size_full().min_h(px(0)).overflow_hidden();
    if (!image_viewer_open) return AnyElement(std::move(area).child(platform::view(editor_)));
    if (!image_path) return AnyElement(std::move(area));
    const component::Theme& theme = component::Theme::global(cx.app());
    auto viewer = platform::div()
                      .id("image-viewer-scroll")
                      .size_full()
                      .overflow_hidden()
                      .p(px(20))
                      .flex_row()
                      .items(platform::Align::center)
                      .justify(platform::Justify::center)
                      .bg(header_background(theme))
                      .child(AnyElement(platform::div().id("image-viewer").size_full().child(AnyElement(
                          platform::img(platform::fs::lossy(*image_path)).size(platform::percent(100), platform::percent(100))))));
    return AnyElement(std::move(area).child(AnyElement(std::move(viewer))));
}

AnyElement AppView::render_body(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    bool animations = minibuffer_animations(app);
    bool preview_mode = !show_graph && (show_preview || preview_closing.on());

    auto column = platform::div().flex_col().flex_grow(1).h(platform::percent(100)).min_w(px(0)).child(render_header(window, cx));
    if (show_column_view) column = std::move(column).child(ports_.column_view->render(window, app));
    if (preview_mode) {
        // The preview is drawn over the content; with animations the editor
        // stays in place under it, ready for the cross-fade.
        bool closing = preview_closing.on();
        auto fade = platform::div().id("preview-crossfade").flex_grow(1).size_full();
        fade.style().position = platform::Position::relative;
        if (animations)
            fade = std::move(fade).child(AnyElement(platform::div()
                                                        .absolute()
                                                        .inset(px(0), px(0), px(0), px(0))
                                                        .opacity(closing ? 1 : 0)
                                                        .child(render_content(window, cx))));
        fade = std::move(fade).child(AnyElement(platform::div()
                                                    .id("preview-container")
                                                    .absolute()
                                                    .inset(px(0), px(0), px(0), px(0))
                                                    .overflow_hidden()
                                                    .opacity(closing ? 0 : 1)
                                                    .child(ports_.preview->render(window, app))));
        column = std::move(column).id("preview-pane").child(AnyElement(std::move(fade)));
    } else {
        column = std::move(column).child(render_content(window, cx));
    }

    bool backlinks_mode = !show_graph && !preview_mode && (show_backlinks || backlinks_closing.on());
    if (!show_graph && !backlinks_mode)
        return AnyElement(platform::div().id(preview_mode ? "preview-body" : "editor-only").flex_row().size_full().child(AnyElement(std::move(column))));

    auto weak = cx.weak_entity();
    float width = window.viewport_size().width;
    auto divider = divider_line("panel-divider", dragging_side_divider, c,
                                [weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
                                    (void)weak.update(a, [&](AppView& s, Cx& c2) {
                                        s.dragging_side_divider = true;
                                        s.side_panel_drag_start_x = e.position.x;
                                        s.side_panel_drag_start_fraction = s.side_panel_fraction;
                                        c2.notify();
                                    });
                                });
    auto pane = platform::div()
                    .id(show_graph ? "graph-pane" : "backlinks-pane")
                    .flex_shrink(0)
                    .overflow_hidden()
                    .h(platform::percent(100))
                    .flex_basis(platform::percent(side_panel_fraction * 100))
                    .child(show_graph ? ports_.graph_view->render(window, app) : ports_.backlinks_panel->render(window, app));
    if (backlinks_mode && backlinks_closing.on()) pane = std::move(pane).opacity(0);
    return AnyElement(
        platform::div()
            .id("split-content")
            .flex_row()
            .size_full()
            .on_mouse_move([weak, width](const platform::MouseMoveEvent& e, platform::Window&, platform::App& a) {
                (void)weak.update(a, [&](AppView& s, Cx& c2) {
                    if (!s.dragging_side_divider) return;
                    s.side_panel_fraction = side_panel_fraction_after_drag(
                        s.side_panel_drag_start_fraction, s.side_panel_drag_start_x, e.position.x, width);
                    c2.notify();
                });
            })
            .on_mouse_up(platform::MouseButton::left,
                         [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                             (void)weak.update(a, [](AppView& s, Cx& c2) {
                                 s.dragging_side_divider = false;
                                 c2.notify();
                             });
                         })
            .on_mouse_up_out(platform::MouseButton::left,
                             [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                 (void)weak.update(a, [](AppView& s, Cx& c2) {
                                     if (!s.dragging_side_divider) return;
                                     s.dragging_side_divider = false;
                                     c2.notify();
                                 });
                             })
            .child(AnyElement(std::move(column)))
            .child(AnyElement(std::move(divider)))
            .child(AnyElement(std::move(pane))));
}

AnyElement AppView::render_bottom_line(Cx& cx) {
    platform::App& app = cx.app();
    if (minibuffer_.read(app).shows_something()) {
        // Over the bottom of the content; it takes no room.
        return AnyElement(platform::div()
                              .id("minibuffer-overlay")
                              .absolute()
                              .inset(platform::auto_length(), platform::auto_length(), px(0), px(0))
                              .w(platform::percent(100))
                              .child(platform::view(minibuffer_)));
    }
    std::optional<std::string> display;
    if (app.has_global<UaGlobal>()) display = app.global<UaGlobal>().state.display();
    if (!display) return AnyElement(platform::div());
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    auto line = platform::div()
                    .id("universal-argument-line")
                    .flex_row()
                    .items(platform::Align::center)
                    .h(px(24))
                    .flex_shrink(0)
                    .bg(c.title_bar_background)
                    .border_color(c.border)
                    .child(AnyElement(
                        platform::div().text_size(12).text_color(c.accent_foreground).child(AnyElement(*display))));
    line.style().border_top = 1;
    line.style().padding_left = line.style().padding_right = rems(1);
    return AnyElement(std::move(line));
}

AnyElement AppView::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const component::Theme& theme = component::Theme::global(app);
    const theme::ThemeColor& c = theme.colors;
    if (image_viewer_open && image_path)
        window.set_title(platform::fs::lossy(image_path->filename()));
    else
        window.set_title(editor_.read(app).display_name());

    auto weak = cx.weak_entity();
    auto main_area = platform::div()
                         .id("main-content-area")
                         .flex_row()
                         .flex_grow(1)
                         .w(platform::percent(100))
                         .min_h(px(0))
                         .on_mouse_move([weak](const platform::MouseMoveEvent& e, platform::Window&, platform::App& a) {
                             (void)weak.update(a, [&](AppView& s, Cx& c2) {
                                 if (!s.dragging_sidebar_divider) return;
                                 auto [left, folder] = s.ports_.sidebar->pane_widths();
                                 auto widths = sidebar_widths_after_drag(s.sidebar_drag_start_width, s.sidebar_drag_start_x,
                                                                         e.position.x, left, folder);
                                 if (!widths) return;
                                 s.ports_.sidebar->set_pane_widths(widths->first, widths->second, a);
                                 c2.notify();
                             });
                         })
                         .on_mouse_up(platform::MouseButton::left,
                                      [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                          (void)weak.update(a, [](AppView& s, Cx&) { s.dragging_sidebar_divider = false; });
                                      })
                         .on_mouse_up_out(platform::MouseButton::left,
                                          [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                              (void)weak.update(a, [](AppView& s, Cx&) { s.dragging_sidebar_divider = false; });
                                          });
    if (show_sidebar || sidebar_closing.on()) {
        auto [left, folder] = ports_.sidebar->pane_widths();
        auto pane = platform::div()
                        .id("sidebar-pane")
                        .h(platform::percent(100))
                        .flex_shrink(0)
                        .overflow_hidden()
                        .w(px(left + folder))
                        .child(ports_.sidebar->render(window, app));
        if (sidebar_closing.on()) pane = std::move(pane).opacity(0);
        auto edge = divider_line("sidebar-edge-divider", dragging_sidebar_divider, c,
                                 [weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
                                     (void)weak.update(a, [&](AppView& s, Cx& c2) {
                                         auto [l, f] = s.ports_.sidebar->pane_widths();
                                         s.dragging_sidebar_divider = true;
                                         s.sidebar_drag_start_x = e.position.x;
                                         s.sidebar_drag_start_width = l + f;
                                         c2.notify();
                                     });
                                 });
        main_area = std::move(main_area).child(AnyElement(std::move(pane))).child(AnyElement(std::move(edge)));
    }
    main_area = std::move(main_area).child(render_body(window, cx));

    auto root = platform::div()
                    .id("main-view")
                    .key_context("AppView")
                    .flex_col()
                    .flex_grow(1)
                    .w(platform::percent(100))
                    .min_h(px(0))
                    .bg(c.background)
                    .text_color(c.foreground)
                    .child(AnyElement(std::move(main_area)))
                    .child(render_bottom_line(cx));
    root.style().position = platform::Position::relative;
    root = with_file_command_listeners(std::move(root), weak);
    root = with_org_command_listeners(std::move(root), weak);
    root = with_toggle_listeners(std::move(root), weak);
    return AnyElement(std::move(root));
}

}  // namespace quorvel
