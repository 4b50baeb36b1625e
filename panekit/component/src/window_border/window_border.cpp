/*
 * Draws the frame around a window's content and starts a resize when its edge is pressed. With
 * client decorations, render pads the backdrop to leave room for the shadow, puts the bordered
 * content inside, and lays the resize zones over both. The zones only choose the cursor; the press
 * is caught by the backdrop, which passes the position on to window_border::resize_edge. Zones and
 * press test take the same inset, half-width h and tiling rules, so a change to one needs the same
 * change in the other. Otherwise the window system draws the frame, and render returns a plain
 * filled backdrop.
 */
#include "component/window_border.hpp"

#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

namespace component {

namespace {

using platform::Decorations;
using platform::Div;
using platform::px;
using platform::ResizeEdge;
using platform::Tiling;

// Both shadow layers share one alpha; an inactive window gets 0.7 of the active value.
constexpr float kActiveShadowAlpha = 0.18f;
constexpr float kInactiveShadowAlpha = 0.126f;

// A tiled side has no inset, so the content meets the window's edge there. The values run top,
// right, bottom, left.
platform::Edges<float> content_insets(float inset, Tiling tiling) {
    return {tiling.top ? 0 : inset, tiling.right ? 0 : inset, tiling.bottom ? 0 : inset, tiling.left ? 0 : inset};
}

// The content keeps mouse moves to itself, so ancestors see none over it.
Div content_box() {
    return platform::div()
        .cursor(platform::CursorStyle::arrow)
        .bg(platform::Background(platform::transparent_black()))
        .on_mouse_move([](const platform::MouseMoveEvent&, platform::Window& w, platform::App&) { w.stop_propagation(); });
}

const char* zone_id(ResizeEdge edge) {
    switch (edge) {
        case ResizeEdge::top: return "resize-top";
        case ResizeEdge::bottom: return "resize-bottom";
        case ResizeEdge::left: return "resize-left";
        case ResizeEdge::right: return "resize-right";
        case ResizeEdge::top_left: return "resize-top-left";
        case ResizeEdge::top_right: return "resize-top-right";
        case ResizeEdge::bottom_left: return "resize-bottom-left";
        case ResizeEdge::bottom_right: return "resize-bottom-right";
    }
    return "resize";
}

// The position arrives in window coordinates, but the overlay already starts at the content's
// corner, so that origin is subtracted. With inset 10 and h 4, the top-left zone at (6, 6) gets
// offsets of -4 and -4. Right and bottom stay automatic, leaving the size to the width and height.
Div zone(ResizeEdge edge, platform::Point at, platform::Size size, platform::Point content_origin) {
    return platform::div()
        .id(zone_id(edge))
        .absolute()
        .inset(px(at.y - content_origin.y), platform::auto_length(), platform::auto_length(), px(at.x - content_origin.x))
        .w(px(size.width))
        .h(px(size.height))
        .cursor(window_border::cursor_for(edge));
}

// Zones in the order top, bottom, left, right, then the four corners; each
// only where its edges are not tiled.
Div resize_zones(float inset, float h, Tiling tiling, platform::Size window) {
    const auto e = content_insets(inset, tiling);
    const float L = e.left, T = e.top, R = window.width - e.right, B = window.height - e.bottom;
    const platform::Point origin{L, T};
    Div overlay = platform::div().absolute().inset(px(T), platform::auto_length(), platform::auto_length(), px(L)).size_full();
    if (tiling.all()) return overlay;
    // Side zones run h past both ends of the content box. For a 200 by 100 window with inset 10
    // and h 4, across is 188 by 8, down is 8 by 88 and a corner is 8 by 8.
    const platform::Size across{R - L + 2 * h, 2 * h}, down{2 * h, B - T + 2 * h}, corner{2 * h, 2 * h};
    if (!tiling.top) overlay = std::move(overlay).child(zone(ResizeEdge::top, {L - h, T - h}, across, origin));
    if (!tiling.bottom) overlay = std::move(overlay).child(zone(ResizeEdge::bottom, {L - h, B - h}, across, origin));
    if (!tiling.left) overlay = std::move(overlay).child(zone(ResizeEdge::left, {L - h, T - h}, down, origin));
    if (!tiling.right) overlay = std::move(overlay).child(zone(ResizeEdge::right, {R - h, T - h}, down, origin));
    // Corner squares cover the ends of the side zones, so they are added after them, matching
    // resize_edge, which tests corners before sides.
    if (!tiling.top && !tiling.left) overlay = std::move(overlay).child(zone(ResizeEdge::top_left, {L - h, T - h}, corner, origin));
    if (!tiling.top && !tiling.right) overlay = std::move(overlay).child(zone(ResizeEdge::top_right, {R - h, T - h}, corner, origin));
    if (!tiling.bottom && !tiling.left) overlay = std::move(overlay).child(zone(ResizeEdge::bottom_left, {L - h, B - h}, corner, origin));
    if (!tiling.bottom && !tiling.right) overlay = std::move(overlay).child(zone(ResizeEdge::bottom_right, {R - h, B - h}, corner, origin));
    return overlay;
}

// Reads decorations and viewport size at the time of the press, so tiling or resizing after the
// last render is taken into account. A press outside the bands yields no edge and does nothing.
void start_resize(float inset, float h, const platform::MouseDownEvent& e, platform::Window& window) {
    Decorations d = window.window_decorations();
    if (!d.is_client() || d.tiling.all()) return;
    auto edge = window_border::resize_edge(content_insets(inset, d.tiling), d.tiling, e.position, window.viewport_size(), h);
    if (edge) window.start_window_resize(*edge);
}

}  // namespace

// Consumes the component: the children are moved into the content once on either path, so the
// object must not be rendered again.
platform::AnyElement WindowBorder::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const Decorations decorations = window.window_decorations();
    Div backdrop = platform::div().id("window-backdrop").size_full();
    Div content = content_box();

    if (!decorations.is_client()) {
        content = std::move(content).size_full().children(std::move(children_));
        return platform::AnyElement(std::move(backdrop).bg(platform::Background(theme.colors.background)).child(std::move(content)));
    }

    const Tiling tiling = decorations.tiling;
    // The window is told the full inset whatever the tiling; only the padding below drops to 0 on
    // tiled sides.
    window.set_client_inset(inset_);
    const float shadow = tiling.all() ? 0.0f : inset_;
    // The padding must equal content_insets side by side, or the zones and the press test would
    // miss the drawn edge. The listener copies the inset and zone width because it runs after this
    // consumed object may be gone.
    backdrop = std::move(backdrop)
                   .bg(platform::Background(platform::transparent_black()))
                   .flex_col()
                   .overflow_hidden()
                   .style([&](platform::StyleRefinement& s) {
                       s.padding_top = px(tiling.top ? 0 : shadow);
                       s.padding_right = px(tiling.right ? 0 : shadow);
                       s.padding_bottom = px(tiling.bottom ? 0 : shadow);
                       s.padding_left = px(tiling.left ? 0 : shadow);
                   })
                   .on_mouse_down(platform::MouseButton::left,
                                  [inset = inset_, h = zone_](const platform::MouseDownEvent& e, platform::Window& w,
                                                              platform::App&) { start_resize(inset, h, e, w); });

    const float lightness = theme.mode == ThemeMode::dark ? 0.2f : 0.8f;
    // A zero basis with zero minimum sizes lets the content fill the padded space exactly, even
    // when its children would ask for more.
    content = std::move(content)
                  .flex_grow(1)
                  .flex_shrink(1)
                  .flex_basis(px(0))
                  .min_w(px(0))
                  .min_h(px(0))
                  .overflow_hidden()
                  .border_color(platform::hsla(0, 0, lightness, 1))
                  .style([&](platform::StyleRefinement& s) {
                      s.border_top = tiling.top ? 0.0f : 1.0f;
                      s.border_right = tiling.right ? 0.0f : 1.0f;
                      s.border_bottom = tiling.bottom ? 0.0f : 1.0f;
                      s.border_left = tiling.left ? 0.0f : 1.0f;
                  });
    if (!tiling.is_tiled()) {
        const float alpha = window.is_active() ? kActiveShadowAlpha : kInactiveShadowAlpha;
        content = std::move(content).shadow({platform::BoxShadow{platform::hsla(0, 0, 0, alpha), {0, 2}, 10, -1},
                                             platform::BoxShadow{platform::hsla(0, 0, 0, alpha), {0, 1}, 3, 0}});
    }
    content = std::move(content).children(std::move(children_));
    // The zones reach h into the content box, so they come after the content to lie on top of it.
    return platform::AnyElement(std::move(backdrop)
                                    .child(std::move(content))
                                    .child(resize_zones(inset_, zone_, tiling, window.viewport_size())));
}

}  // namespace component
