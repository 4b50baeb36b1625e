// The main view's layout: the sidebar, the body (graph, preview, backlinks
// or the editor alone) with the header above the content, and the bottom
// line.
#include "actions/actions.hpp"
#include "component/button.hpp"
#include "component/icon.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"
#include "keymap/universal_argument.hpp"
#include "main_view/app_view.hpp"
#include "dividers/divider_grab.hpp"
#include "main_view/header_name.hpp"
#include "main_view/preview_keys.hpp"
#include "main_view/pane_motion.hpp"
#include "platform/div.hpp"
#include "platform/svg.hpp"
#include "sidebar/ellipsis_text.hpp"
#include "sidebar/sidebar_fit.hpp"
#include "globals/app_globals.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;
using platform::rems;

namespace {

using org_editor::OrgEditor;

// The dark theme mixes the input border colour into the background, and the light one uses the
// background as it is. The header and the image viewer's backing both take their colour from here,
// so a change shows in both.
platform::Hsla header_background(const component::Theme& theme) {
    const theme::ThemeColor& c = theme.colors;
    if (theme.mode == component::ThemeMode::dark) return theme::mix_oklab(c.input_border, c.background, 0.3f);
    return c.background;
}

// One of the header's icon buttons: the kit's ghost button, which dispatches
// its action to the window. Screen readers name it by `name`, else by its tooltip.
template <class A>
AnyElement icon_button(const char* id, const char* icon, platform::Hsla color, bool selected, const char* tooltip,
                       const char* name = nullptr) {
    // The click only dispatches a default-built `A` to the window and touches no view state, so
    // `A` needs a default constructor. `selected` changes the look alone: a toggle button sends
    // the same action whether it is on or off.
    auto button = component::Button(id)
                      .icon(component::Icon().source(component::IconSource::Path(icon)).color(color))
                      .variant(component::ButtonVariant::Ghost())
                      .size(component::ComponentSize::Small())
                      .selected(selected)
                      .on_click([](const platform::ClickEvent&, platform::Window& w, platform::App&) {
                          w.dispatch_action(A{});
                      });
    // Both texts are optional and null leaves them unset. The builder calls consume the button, so
    // each result has to be assigned back. The sidebar button passes a null tooltip and the name
    // "Show sidebar".
    if (tooltip) button = std::move(button).tooltip(tooltip);
    if (name) button = std::move(button).accessibility_label(name);
    return std::move(button).into_element();
}

// A 1 px divider that starts a drag: "accent.background" while dragged or hovered.
platform::Div divider_line(const char* id, bool dragging, const theme::ThemeColor& c,
                           platform::Div::Listener<platform::MouseDownEvent> on_down) {
    // The press handler goes to the grab zone put round the line rather than to the line itself,
    // which is only 1 px wide. `dragging` sets the base colour as well as the hover colour, so the
    // line stays lit when the pointer runs ahead of it during a drag.
    return with_grab_zone(platform::div()
                              .id(id)
                              .w(px(1))
                              .h(platform::percent(100))
                              .flex_shrink(0)
                              .cursor(platform::CursorStyle::resize_left_right)
                              .bg(dragging ? c.accent_background : c.border)
                              .hover([bg = c.accent_background](platform::StyleRefinement& s) {
                                  // The colour is copied into the closure, so the hover style does
                                  // not depend on the theme reference `c` still being valid.
                                  s.background = platform::Background(bg);
                              }),
                          std::move(on_down));
}

}  // namespace

// Computes the fit afresh from the sidebar's own pane widths and the current viewport, and stores
// nothing. `render` uses it to size the sidebar and `render_body` to work out what is left beside
// it; both must go through here or the two halves of the window would disagree.
SidebarFit AppView::sidebar_fit(platform::Window& window) const {
    auto [left, folder] = ports_.sidebar->pane_widths();
    return fit_sidebar(window.viewport_size().width, left, folder);
}

// Without an update this returns an empty element, which `render_header` tests for so that no
// child, and no gap, is added. `update_ready` is looked at first: when both flags are set the
// restart button is shown, not the download one.
AnyElement AppView::update_button(Cx& cx) {
    if (!update_ready && !update_available) return AnyElement();
    auto weak = cx.weak_entity();
    if (update_ready)
        return component::Button("restart-to-update")
            .label("Restart to update")
            .variant(component::ButtonVariant::Primary())
            .size(component::ComponentSize::XSmall())
            .on_click([weak](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                (void)weak.update(a, [&](AppView& v, Cx& c) {
                    // The context lives on the stack for this one update and holds a reference to
                    // `c`, so a command may use it during the call but must not keep it. The
                    // command itself may be unset, hence the test before the call.
                    AppViewContext context(c);
                    if (v.commands_.restart_click) v.commands_.restart_click(v, w, context);
                });
            })
            .into_element();
    // Reached only when an update is available and not yet ready. While it downloads the same
    // button stays in place, disabled, with the label telling why.
    return component::Button("update-available")
        .label(update_downloading ? "Downloading updates..." : "Update")
        .variant(component::ButtonVariant::Primary())
        .size(component::ComponentSize::XSmall())
        .disabled(update_downloading)
        .on_click([weak](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
            (void)weak.update(a, [&](AppView& v, Cx& c) {
                AppViewContext context(c);
                if (v.commands_.update_click) v.commands_.update_click(v, w, context);
            });
        })
        .into_element();
}

// Builds a row of three parts: the name with its dirty dot, a growing spacer, and the buttons. The
// left part may shrink and the right part may not, so in a narrow window the name gives way and
// the buttons keep their size.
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
                          // Exactly two clicks, not two or more: the third click of a quick triple
                          // click does not toggle the window back.
                          if (ev.up.click_count == 2 && host) host->toggle_maximized(w);
                      });
    header.style().border_bottom = 1;
    header.style().padding_right = px(12);
    // The padding and the button below follow `show_sidebar` alone, not `sidebar_closing`, so the
    // header takes its new form at once while the sidebar is still sliding out.
    header.style().padding_left = px(show_sidebar ? 40 : 80);
    if (!show_sidebar)
        header = std::move(header).child(icon_button<sidebar::ToggleSidebar>(
            "titlebar-sidebar-toggle", "icons/panel-left-open.svg", c.muted_foreground, false, nullptr, "Show sidebar"));

    auto name_row = platform::div().flex_row().items(platform::Align::center).gap(px(6)).text_size(0.875f * window.rem_size())
                        .text_color(c.muted_foreground);
    // After a save the document is clean but the dot must still be in the tree for its shrinking
    // to be seen; `dirty_dot_fading` keeps it there until then.
    if (e.document().dirty || dirty_dot_fading.on()) {
        auto dot = platform::div().id("dirty-dot").size(px(8)).rounded(4).flex_shrink(0).bg(accent_color());
        if (minibuffer_animations(app)) {
            // Grows in when first shown, shrinks away after a save.
            auto slot = platform::div().id("dirty-dot-slot").h(px(8)).flex_shrink(0).overflow_hidden().child(AnyElement(std::move(dot)));
            // The last argument is the full width the slot slides to or from and has to match the
            // dot's own 8 px; a smaller value would cut the dot off.
            name_row = std::move(name_row).child(sliding(std::move(slot), "dirty-dot", dirty_dot_fading.token(),
                                                         dirty_dot_fading.on(), dirty_dot_motion, 8));
        } else {
            name_row = std::move(name_row).child(AnyElement(std::move(dot)));
        }
    }
    // The save folder is expanded from its "~" form before `header_name` gets it together with the
    // file's path. The read-only mark is part of the same string, so when the name is too long for
    // the row the mark at its end is cut first.
    const std::string shown_name =
        header_name(e.document().file_path, e.display_name(), expand_tilde(in_memory_settings(app).default_save_directory)) +
        (e.read_only() ? " (read-only)" : "");
    // A long name ends in "…" rather than running under the buttons.
    name_row = std::move(name_row).min_w(px(0)).child(AnyElement(
        platform::div().id("document-name").min_w(px(0)).overflow_hidden().whitespace_nowrap().child(ellipsis_text(shown_name))));
    // A flex item does not shrink below its content unless its minimum width is set to 0, so this
    // wrapper needs `min_w(0)` just as the name row and the name inside it do. Dropping it at one
    // level would stop the ellipsis from working.
    header = std::move(header).child(AnyElement(platform::div()
                                                    .id("editor-header-left")
                                                    .flex_row()
                                                    .min_w(px(0))
                                                    .overflow_hidden()
                                                    .gap(px(12))
                                                    .child(AnyElement(std::move(name_row)))));
    // The spacer takes all free width and so pushes the buttons to the right edge.
    header = std::move(header).child(AnyElement(platform::div().flex_grow(1)));

    // `flex_shrink(0)` keeps the buttons whole; the shortage of room falls on the name.
    auto right =
        platform::div().id("editor-header-right").flex_row().flex_shrink(0).items(platform::Align::center).gap(px(8));
    if (AnyElement button = update_button(cx); button) right = std::move(right).child(std::move(button));
    // The preview button is lit by `show_preview`, not by the fade, so it changes as soon as the
    // preview is toggled.
    right = std::move(right)
                .child(icon_button<quorvel::PopOutPreview>("preview-popout", "icons/presentation.svg", c.muted_foreground,
                                                           false, "Present"))
                .child(icon_button<quorvel::TogglePreview>("preview-toggle", "icons/play.svg", c.muted_foreground,
                                                           show_preview, "Toggle preview"));
    return AnyElement(std::move(header).child(AnyElement(std::move(right))));
}

// Gives one of three things: the editor, the image, or an empty area when the viewer is open but
// has no path. The editor is not drawn in the last two cases. `render_body` calls this both for
// the plain content and for the layer under a fading preview.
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

// Runs on each frame that shows an open preview, and returns at once unless the editor's input has
// the focus. It settles after one round: once the preview has the keys, the first test fails on
// the next frame.
void AppView::keys_to_preview_over_hidden_editor(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    if (!editor_.read(app).input().read(app).focus_handle.is_focused(window)) return;
    // After the frame: a focus change redraws, which may not start inside one.
    app.defer([weak = cx.weak_entity(), id = window.id()](platform::App& a) {
        // The window may be closed before the deferred call runs, so it is looked up again by its
        // id instead of being captured by reference; null means it is gone.
        platform::Window* w = a.window(id);
        if (!w) return;
        (void)weak.update(a, [&](AppView& v, Cx&) {
            // Asked a second time because the focus may have moved between the frame and this
            // call, for example to a prompt. Only keys still with the editor are handed over.
            if (v.editor_.read(a).input().read(a).focus_handle.is_focused(*w)) v.ports_.preview->focus(*w, a);
        });
    });
}

// Picks one mode in a fixed order: the graph, then the preview, then the backlinks, then the
// editor alone. Several flags may be set together: with `show_graph` and `show_preview` both true
// the graph is drawn and the preview is not, and it comes back when the graph is hidden.
AnyElement AppView::render_body(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    bool animations = minibuffer_animations(app);
    // A preview that is closing still counts as shown, which keeps both layers in the tree until
    // the fade is over. The backlinks wait for that as well, since their mode requires this one to
    // be off.
    bool preview_mode = !show_graph && (show_preview || preview_closing.on());

    // The column holds the header, the column view if it is on, and the content, in that order.
    // `min_w(0)` lets it shrink beside a side pane instead of pushing the pane out of the window.
    auto column = platform::div().flex_col().flex_grow(1).h(platform::percent(100)).min_w(px(0)).child(render_header(window, cx));
    if (show_column_view) column = std::move(column).child(ports_.column_view->render(window, app));
    if (preview_mode) {
        // The preview is drawn over the content; with animations the editor
        // stays in place under it, ready for the cross-fade.
        bool closing = preview_closing.on();
        // The layers inside are placed absolutely with zero insets; the relative position makes
        // them fill this box rather than some box further out.
        auto fade = platform::div().id("preview-crossfade").flex_grow(1).size_full();
        fade.style().position = platform::Position::relative;
        // The editor under it must not see the pointer: a press or a drag is
        // the reader's, selecting the preview's text, not moving a hidden cursor.
        auto container = platform::div()
                             .id("preview-container")
                             .absolute()
                             .inset(px(0), px(0), px(0), px(0))
                             .overflow_hidden()
                             .block_mouse()
                             .child(ports_.preview->render(window, app));
        // Skipped while the preview closes: the editor gets its keys back then, and this call
        // would take them away again in the middle of the fade.
        if (!closing) keys_to_preview_over_hidden_editor(window, cx);
        if (animations) {
            // Both layers take the same token, so they start and restart their fades together. The
            // editor gets `closing` and the preview its opposite, so one comes in as the other
            // goes out. The preview is added second and therefore lies on top. Without animations
            // the editor is not drawn at all.
            std::uint64_t phase = preview_closing.token();
            auto content = platform::div().absolute().inset(px(0), px(0), px(0), px(0)).child(render_content(window, cx));
            fade = std::move(fade)
                       .child(fading(std::move(content), "editor-fade", phase, closing,
                                     pane_motion(phase, closing, side_pane_motion)))
                       .child(fading(std::move(container), "preview-fade", phase, !closing,
                                     pane_motion(phase, closing, side_pane_motion)));
        } else {
            fade = std::move(fade).child(AnyElement(std::move(container)));
        }
        column = std::move(column).id("preview-pane").child(AnyElement(std::move(fade)));
    } else {
        column = std::move(column).child(render_content(window, cx));
    }

    // Like the preview, the backlinks stay in this mode while they slide away. The graph has no
    // such state here and goes at once.
    bool backlinks_mode = !show_graph && !preview_mode && (show_backlinks || backlinks_closing.on());
    // Preview and editor alone need no split and leave here. Past this point either the graph or
    // the backlinks are shown, so testing `show_graph` is enough to tell them apart.
    if (!show_graph && !backlinks_mode)
        return AnyElement(platform::div().id(preview_mode ? "preview-body" : "editor-only").flex_row().size_full().child(AnyElement(std::move(column))));

    auto weak = cx.weak_entity();
    float width = window.viewport_size().width;
    // What the sidebar leaves, of which the pane takes its share while the editor keeps a usable width.
    float content = width;
    // The extra 1 is the sidebar's divider line. In a window 1200 px wide with a fitted sidebar of
    // 380 px, 819 px remain for the editor and the pane. A closing sidebar is counted at its full
    // width until its slide has ended.
    if (show_sidebar || sidebar_closing.on()) content -= sidebar_fit(window).total() + 1;
    const float side_width = side_panel_width(content, side_panel_fraction);
    auto divider = divider_line("panel-divider", dragging_side_divider, c,
                                [weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
                                    (void)weak.update(a, [&](AppView& s, Cx& c2) {
                                        // Keeps the pointer and the share as they were at the
                                        // press. Each move is then worked out from these two
                                        // values, not from the previous move, so rounding and
                                        // limits do not add up over a long drag.
                                        s.dragging_side_divider = true;
                                        s.side_panel_drag_start_x = e.position.x;
                                        s.side_panel_drag_start_fraction = s.side_panel_fraction;
                                        c2.notify();
                                    });
                                });
    // The key context is the same "Panel" the sidebar's pane has, so a key bound for panels works
    // in either. The width is left open here because the two branches below set it differently.
    auto pane = platform::div()
                    .id(show_graph ? "graph-pane" : "backlinks-pane")
                    .key_context("Panel")
                    .flex_shrink(0)
                    .overflow_hidden()
                    .h(platform::percent(100))
                    .child(show_graph ? ports_.graph_view->render(window, app) : ports_.backlinks_panel->render(window, app));
    AnyElement side;
    if (backlinks_mode && animations) {
        // The pane keeps its full width inside the sliding wrapper, so its
        // content is uncovered rather than squeezed.
        float full = side_width;
        auto slide = platform::div().id("backlinks-slide").h(platform::percent(100)).flex_shrink(0).overflow_hidden()
                         .child(AnyElement(std::move(pane).w(px(full))));
        // The pane and the slide must be given the same `full` width; otherwise the slide would
        // end with part of the pane hidden or with a gap beside it. Only the backlinks slide; the
        // graph is placed at its width directly.
        side = sliding(std::move(slide), "backlinks-slide", backlinks_closing.token(), backlinks_closing.on(),
                       pane_motion(backlinks_closing.token(), backlinks_closing.on(), side_pane_motion), full);
    } else {
        side = AnyElement(std::move(pane).w(px(side_width)));
    }
    // The move and release handlers sit on the whole split, not on the divider, because the
    // pointer leaves the thin line as soon as a drag starts.
    return AnyElement(
        platform::div()
            .id("split-content")
            .flex_row()
            .size_full()
            .on_mouse_move([weak, width](const platform::MouseMoveEvent& e, platform::Window&, platform::App& a) {
                (void)weak.update(a, [&](AppView& s, Cx& c2) {
                    // Mouse moves arrive here all the time; returning before `notify` keeps
                    // ordinary pointer movement from redrawing the view.
                    if (!s.dragging_side_divider) return;
                    s.side_panel_fraction = side_panel_fraction_after_drag(
                        s.side_panel_drag_start_fraction, s.side_panel_drag_start_x, e.position.x, width);
                    c2.notify();
                });
            })
            .on_mouse_up(platform::MouseButton::left,
                         [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                             (void)weak.update(a, [](AppView& s, Cx& c2) {
                                 // The redraw after clearing the flag gives the divider its
                                 // resting colour back.
                                 s.dragging_side_divider = false;
                                 c2.notify();
                             });
                         })
            .on_mouse_up_out(platform::MouseButton::left,
                             [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                 (void)weak.update(a, [](AppView& s, Cx& c2) {
                                     // A release outside the split must end the drag too, or the
                                     // pane would go on following the pointer with no button held.
                                     // Most such releases, a click in the sidebar for one, have no
                                     // drag to end and cause no redraw.
                                     if (!s.dragging_side_divider) return;
                                     s.dragging_side_divider = false;
                                     c2.notify();
                                 });
                             })
            .child(AnyElement(std::move(column)))
            .child(AnyElement(std::move(divider)))
            .child(std::move(side)));
}

// The minibuffer comes first, then the universal argument, then an empty element. The two differ
// in layout: the minibuffer floats over the content, while the argument's line stands in the
// column and takes its 24 px from the main area.
AnyElement AppView::render_bottom_line(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // Hidden, the minibuffer is not drawn, yet its notify (the first key of a
    // chord, a message) must bring it up.
    window.record_view(minibuffer_.id());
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
    // The global may not have been set yet, so its presence is checked before it is read; without
    // it there is simply nothing to display.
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

// Builds the whole tree again from the view's flags: first the main area with the sidebar, its
// divider and the body, then the root with the bottom line, and last the action listeners on the
// root. The event callbacks hold the view weakly and do nothing to it once it is gone.
AnyElement AppView::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const component::Theme& theme = component::Theme::global(app);
    const theme::ThemeColor& c = theme.colors;
    // The image's name is used only when the viewer is open and has a path. An open viewer without
    // one leaves the note's name in the title.
    if (image_viewer_open && image_path)
        window.set_title(platform::fs::lossy(image_path->filename()));
    else
        window.set_title(editor_.read(app).display_name());

    auto weak = cx.weak_entity();
    // Carries the moves and releases of the sidebar's drag, for it spans both the sidebar and the
    // body. A pane's split lies inside it and has handlers of its own; each side acts only on its
    // own drag flag.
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
                                 // Takes the total at the press together with the panes' present
                                 // widths. A target of 381 px against a present total of 380 px is
                                 // within the 2 px limit and gives none, so tiny movements neither
                                 // store widths nor redraw.
                                 auto widths = sidebar_widths_after_drag(s.sidebar_drag_start_width, s.sidebar_drag_start_x,
                                                                         e.position.x, left, folder);
                                 if (!widths) return;
                                 // The sidebar owns the widths; the view keeps only the drag's
                                 // starting point. The view is still notified itself, as it is
                                 // `render` that turns the widths into a fit.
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
        // The sidebar gives way in a narrow window; its panes keep their widths for a wider one.
        const SidebarFit fit = sidebar_fit(window);
        // The pane is as wide as what it shows: with panes of 180 and 200 px that is 380 px, or
        // 200 px when the fit leaves the left one out.
        auto pane = platform::div()
                        .id("sidebar-pane")
                        .key_context("Panel")
                        .h(platform::percent(100))
                        .flex_shrink(0)
                        .overflow_hidden()
                        .w(px(fit.left_shown ? fit.left + fit.right : fit.right))
                        .child(ports_.sidebar->render(window, app));
        AnyElement shown(std::move(pane));
        if (minibuffer_animations(app)) {
            // The pane keeps its fixed width inside this clipping wrapper, and only the wrapper's
            // width changes, so the sidebar's content is not laid out anew at every step of the
            // slide.
            auto slide = platform::div().id("sidebar-slide").h(platform::percent(100)).flex_shrink(0).overflow_hidden()
                             .child(std::move(shown));
            shown = sliding(std::move(slide), "sidebar-slide", sidebar_closing.token(), sidebar_closing.on(),
                            pane_motion(sidebar_closing.token(), sidebar_closing.on(), sidebar_motion),
                            fit.total());
        }
        // The divider is a sibling of the sliding wrapper, not part of it, so it travels with the
        // sidebar's edge and goes when the slide has ended.
        auto edge = divider_line("sidebar-edge-divider", dragging_sidebar_divider, c,
                                 [weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
                                     (void)weak.update(a, [&](AppView& s, Cx& c2) {
                                         // Starts from the sidebar's own widths, not the fitted
                                         // ones on screen, because the move handler compares its
                                         // target with these same widths.
                                         auto [l, f] = s.ports_.sidebar->pane_widths();
                                         s.dragging_sidebar_divider = true;
                                         s.sidebar_drag_start_x = e.position.x;
                                         s.sidebar_drag_start_width = l + f;
                                         c2.notify();
                                     });
                                 });
        main_area = std::move(main_area).child(std::move(shown)).child(AnyElement(std::move(edge)));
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
                    .child(render_bottom_line(window, cx));
    // The minibuffer's overlay is placed absolutely with a bottom inset of 0; this makes that the
    // bottom of the main view.
    root.style().position = platform::Position::relative;
    WeakView view = weak_view(weak);
    // Each listener takes the root by value and returns it with its handler added, so the result
    // must be assigned back or the element is lost.
    for (const auto& listen : commands_.listeners) root = listen(std::move(root), view);
    root = with_preview_scroll_listeners(std::move(root), weak);
    // F6 and Shift+F6 move the keys from pane to pane; Escape in a panel brings them back.
    root = std::move(root)
               .on_action<FocusNextPanel>([weak](const FocusNextPanel&, platform::Window& w, platform::App& a) {
                   (void)weak.update(a, [&](AppView& v, Cx& c2) { v.move_keys_between_panes(+1, w, c2); });
               })
               .on_action<FocusPreviousPanel>([weak](const FocusPreviousPanel&, platform::Window& w, platform::App& a) {
                   (void)weak.update(a, [&](AppView& v, Cx& c2) { v.move_keys_between_panes(-1, w, c2); });
               })
               .on_action<FocusEditor>([weak](const FocusEditor&, platform::Window& w, platform::App& a) {
                   (void)weak.update(a, [&](AppView& v, Cx& c2) { v.keys_back_to_editor(w, c2); });
               });
    // Escape leaves the graph's local mode while the graph is shown; otherwise it goes on.
    root = std::move(root).on_action<graph_view::ExitLocalGraph>(
        [weak](const graph_view::ExitLocalGraph&, platform::Window&, platform::App& a) {
            // The graph is fetched inside the update but called after it has ended, so whatever
            // leaving the local mode sets off does not run within an update of this view. The
            // shared pointer keeps the graph alive in between.
            std::shared_ptr<GraphPort> graph;
            (void)weak.update(a, [&](AppView& v, Cx&) {
                if (v.show_graph) graph = v.ports().graph_view;
            });
            // Null means that the graph is hidden or the view is gone. The action is then passed
            // on, so that Escape can still serve another handler.
            if (graph) graph->exit_local_mode(a);
            else a.propagate();
        });
    return AnyElement(std::move(root));
}

}  // namespace quorvel
