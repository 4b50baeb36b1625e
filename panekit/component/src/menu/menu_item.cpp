/*
 * Draws one menu row and wires up its pointer behaviour. render starts from default spacing and
 * colours, lays the caller's style over them, and then adds highlight and click handling for
 * enabled rows. Hover changes are found by hover_watch, which registers a mouse listener during
 * prepaint and compares each move with a flag that outlives the frame.
 */
#include "component/menu/menu_item.hpp"

#include "component/theme/theme.hpp"
#include "platform/window.hpp"

#include <memory>
#include <string>

namespace component {

namespace {

// Whether the pointer was over the row, kept across frames so that a move
// tells a change once.
struct HoverMemo {
    // Held by pointer so that the copy taken from the element state and the listener of the
    // current frame change the same flag.
    std::shared_ptr<bool> hovered = std::make_shared<bool>(false);
};

// Tells `f` when the pointer enters or leaves the row, judged on each move
// by the window's hover record (so a layer on top hides the row).
std::function<void(platform::Bounds, platform::Window&, platform::App&)> hover_watch(MenuItemElement::HoverHandler f) {
    // The suffix keeps this memo apart from other state stored under the row's own path.
    return [f = std::move(f)](platform::Bounds, platform::Window& window, platform::App&) {
        const std::string path = window.element_path();
        auto hovered = window.element_state_at<HoverMemo>(path + "#hover", [] { return HoverMemo{}; }).hovered;
        window.on_mouse_event<platform::MouseMoveEvent>(
            [f, path, hovered](const platform::MouseMoveEvent&, platform::DispatchPhase phase, platform::Window& w,
                               platform::App& app) {
                // One phase is enough; reacting in others too would repeat the check for the same
                // move.
                if (phase != platform::DispatchPhase::capture) return;
                const bool now = w.was_hovered(path);
                // Moves outside, inside, inside, outside give two calls: f(true), then f(false).
                if (now == *hovered) return;
                *hovered = now;
                f(now, w, app);
            });
    };
}

}  // namespace

platform::AnyElement MenuItemElement::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    platform::Div row = platform::div()
                            .id(id_)
                            .group(group_)
                            .flex_row()
                            .gap(platform::rems(0.25f))
                            .text_size(window.rem_size())
                            .text_color(theme.colors.foreground)
                            .items(platform::Align::center)
                            .justify(platform::Justify::space_between)
                            .style([](platform::StyleRefinement& s) {
                                s.padding_top = s.padding_bottom = platform::rems(0.25f);
                                s.padding_left = s.padding_right = platform::rems(0.5f);
                            });
    // Applied after the defaults so the caller wins over them, but before the disabled and
    // selected looks, which win over the caller.
    row.style().refine(style_);
    if (on_prepaint_) row = std::move(row).on_prepaint(std::move(on_prepaint_));
    // Attached before the disabled check, so disabled rows report hovering too.
    if (on_hover_) row = std::move(row).on_prepaint(hover_watch(std::move(on_hover_)));
    if (disabled_) {
        row = std::move(row).text_color(theme.colors.muted_foreground);
    } else {
        // Hovered and selected rows share this look, so pointer and keyboard selection appear the
        // same.
        auto highlight = [&theme](platform::StyleRefinement& s) {
            s.background = theme.tokens.accent_background.background;
            s.text.color = theme.colors.accent_foreground;
        };
        row = std::move(row).group_hover(group_, highlight);
        if (selected_) row = std::move(row).style(highlight);
        if (on_click_) {
            // The press stops here, so nothing under the menu sees it.
            row = std::move(row)
                      .on_mouse_down(platform::MouseButton::left,
                                     [](const platform::MouseDownEvent&, platform::Window& w, platform::App&) {
                                         w.stop_propagation();
                                     })
                      .on_click(std::move(on_click_));
        }
    }
    return platform::AnyElement(std::move(row).children(std::move(children_)));
}

}  // namespace component
