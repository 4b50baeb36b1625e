/*
 * Shows a markdown box beside a range of text in an editor, for hover results and for diagnostics,
 * until the pointer leaves it. The two entities at the end hold the editor weakly and build a
 * fresh Popover element when rendered. That element turns offsets into window positions in
 * request_layout, measures and places its content in prepaint, then draws it in paint and
 * registers the mouse handlers that clear the editor's hover state. The steps share content_,
 * anchor_, range_ and placed_, so they must run in that order.
 */
#include "component/input/popovers/hover_popover.hpp"

#include <algorithm>

#include "base/input/text_geometry.hpp"
#include "component/highlighter/diagnostic_styles.hpp"
#include "component/input/overlay.hpp"
#include "component/styled.hpp"
#include "component/theme/theme.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"
#include "platform/events.hpp"
#include "platform/window.hpp"

namespace component {

using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Size;
using platform::Window;

namespace hover_popover {

namespace {

// The two limits below subtract 16, twice this margin, so all three must change together.
constexpr float kWindowMargin = 8;

void clear_hover(const platform::WeakEntity<EditorState>& target, App& app) {
    (void)target.update(app, [](EditorState& s, EditorState::Cx& cx) { input::clear_hover_state(s, cx); });
}

}  // namespace

// The floor of 200 is applied last and beats both other bounds: a window 400 wide with a maximum
// of 500 gives 384, one 150 wide gives 200, not 134.
float width_limit(float window_width, float max_width) {
    return std::max(200.0f, std::min(max_width, window_width - 16));
}

float height_limit(float window_height) { return std::min(320.0f, window_height - 16); }

// With an 800 x 600 window, an anchor at (700, 300), a 40 x 20 range and 200 x 100 content, only
// 92 are free on the right, so x is 700 + 40 - 200 = 540; 292 are free above, so y is 300 - 100 =
// 200.
Point place(Point anchor, Size range, Size content, Size window) {
    Point p = anchor;
    // Right-aligned with the range's end when it would pass the right edge.
    if (content.width > window.width - anchor.x - kWindowMargin) p.x = anchor.x + range.width - content.width;
    // Below the end line when the room above is too small, else on top of the start line.
    if (content.height > anchor.y - kWindowMargin) p.y = anchor.y + range.height;
    else p.y = anchor.y - content.height;
    // Then inside the window, the top left winning when it does not fit at all.
    p.x = std::max(kWindowMargin, std::min(p.x, window.width - kWindowMargin - content.width));
    p.y = std::max(kWindowMargin, std::min(p.y, window.height - kWindowMargin - content.height));
    return p;
}

Popover::Popover(platform::ElementId id, platform::WeakEntity<EditorState> target, std::size_t start,
                 std::size_t end, std::string content)
    : id_(std::move(id)), target_(std::move(target)), content_text_(std::move(content)), start_(start), end_(end) {}

// The returned node is an empty, absolutely positioned placeholder on every path, so the popover
// takes no room in its parent; the content is laid out as a separate tree.
platform::LayoutId Popover::request_layout(Window& window, App& app) {
    // Cleared first, so that an early return below leaves nothing for prepaint and paint, which
    // both stop on an empty content_.
    content_.reset();
    platform::Style placeholder;
    placeholder.position = platform::Position::absolute;
    auto target = target_.upgrade();
    if (!target) return window.request_layout(placeholder, {});
    const EditorState& s = target->read(app);
    const auto& layout = s.view.last_layout;
    if (!layout || !s.view.last_bounds) return window.request_layout(placeholder, {});
    auto a = input::line_and_position_for_offset(s.core(), s.view, start_);
    auto b = input::line_and_position_for_offset(s.core(), s.view, end_);
    if (!a || !b) return window.request_layout(placeholder, {});
    const Point origin = s.view.last_bounds->origin;
    const float lh = layout->line_height;
    anchor_ = origin + a->point;
    // Height runs from the top of the start line to the bottom of the end line. Width is negative
    // when the range ends on a later line further left: from x 120 to x 30 it is -90. place needs
    // that sign, since anchor.x + range.width is then still the end's x.
    range_ = Size{b->point.x - a->point.x, b->point.y + lh - a->point.y};

    const Size viewport = window.viewport_size();
    const Theme& theme = Theme::global(app);
    platform::Div box = platform::div()
                            .id(id_.to_string() + "-content")
                            .flex_grow(0)
                            .flex_shrink(0)
                            .flex_basis(platform::Length{})
                            .p(platform::rems(0.25f))
                            .text_size(0.75f * window.rem_size());
    // style_ is refined in after the theme's look and the size limits, so a caller's values
    // override them.
    box = ThemeStyled::popover_style(std::move(box), app)
              .border(1)
              .border_color(theme.colors.border)
              .shadow(styled::medium_shadow())
              .max_w(platform::px(width_limit(viewport.width, max_width_)))
              .max_h(platform::px(height_limit(viewport.height)))
              .overflow_y_scroll()
              .style([&](platform::StyleRefinement& st) { st.refine(style_); })
              .child(render_markdown("message", content_text_, window, app));
    // The same id is pushed in all three steps, so ids inside the content resolve to the same path
    // in each; every push needs its pop.
    window.push_element_id(id_);
    content_.emplace(platform::AnyElement(std::move(box)));
    content_->request_layout(window, app);
    window.pop_element_id();
    return window.request_layout(placeholder, {});
}

void Popover::prepaint(Bounds, Window& window, App& app) {
    if (!content_) return;
    // Measured as a layout of its own, then placed in window coordinates.
    const Size viewport = window.viewport_size();
    window.compute_layout(content_->layout_id(), viewport, {});
    const Size size = window.layout_bounds(content_->layout_id()).size;
    const Point at = place(anchor_, range_, size, viewport);
    placed_ = Bounds{at, size};
    window.push_element_id(id_);
    // Subtracting the offset in force cancels the shift the parents applied: with (30, 100)
    // current and a target of (540, 200), (510, 100) is pushed.
    window.push_element_offset(at - window.element_offset());
    content_->prepaint(window, app);
    window.pop_element_offset();
    window.pop_element_id();
}

void Popover::paint(Bounds, Window& window, App& app) {
    if (!content_) return;
    window.push_element_id(id_);
    content_->paint(window, app);
    window.pop_element_id();
    const Bounds popover = placed_;
    // The width of a range that ends further left than it starts is cut to 0 for the hit test.
    const Bounds symbol{anchor_, Size{std::max(range_.width, 0.0f), range_.height}};
    auto target = target_;
    // Moving from the symbol into the popover keeps it; anywhere else, or a
    // press outside it, dismisses.
    window.on_mouse_event<platform::MouseDownEvent>(
        [target, popover](const platform::MouseDownEvent& e, platform::DispatchPhase phase, Window&, App& a) {
            // Only the popover counts here: a press on the symbol itself also dismisses.
            if (phase == platform::DispatchPhase::bubble && !popover.contains(e.position)) clear_hover(target, a);
        });
    window.on_mouse_event<platform::MouseMoveEvent>(
        [target, popover, symbol](const platform::MouseMoveEvent& e, platform::DispatchPhase phase, Window&, App& a) {
            if (phase != platform::DispatchPhase::bubble) return;
            if (!popover.contains(e.position) && !symbol.contains(e.position)) clear_hover(target, a);
        });
}

}  // namespace hover_popover

platform::Entity<HoverPopover> HoverPopover::create(const platform::Entity<EditorState>& target, std::size_t start,
                                                    std::size_t end, lsp::Hover hover, App& app) {
    return app.new_entity<HoverPopover>([&](Cx&) {
        HoverPopover p;
        p.target_ = target.downgrade();
        p.hover_ = std::make_shared<const lsp::Hover>(std::move(hover));
        p.start_ = start;
        p.end_ = end;
        return p;
    });
}

platform::AnyElement HoverPopover::render(Window&, Cx&) {
    // The weak handle doesn't keep the editor alive, so it may be gone by now; an empty div is
    // drawn then.
    if (!target_.is_alive()) return platform::AnyElement(platform::div());
    return platform::AnyElement(platform::deferred(platform::AnyElement(
        hover_popover::Popover("hover-popover", target_, start_, end_, hover_->contents))));
}

platform::Entity<DiagnosticPopover> DiagnosticPopover::create(platform::WeakEntity<EditorState> target,
                                                              std::shared_ptr<const input::DiagnosticEntry> diagnostic,
                                                              App& app) {
    return app.new_entity<DiagnosticPopover>([&](Cx&) {
        DiagnosticPopover p;
        p.target_ = std::move(target);
        p.diagnostic_ = std::move(diagnostic);
        return p;
    });
}

platform::AnyElement DiagnosticPopover::render(Window&, Cx& cx) {
    if (!target_.is_alive()) return platform::AnyElement(platform::div());
    const App& app = cx.app();
    // A plain numeric cast: the entry's severity and the style enum must number their levels
    // alike.
    const auto severity = static_cast<diagnostic_styles::DiagnosticSeverity>(diagnostic_->severity);
    platform::StyleRefinement s;
    // These override the defaults from Popover::request_layout, such as its 0.25 rem padding,
    // which becomes 0.125 at top and bottom.
    s.border_top = s.border_right = s.border_bottom = s.border_left = 1;
    s.border_color = diagnostic_styles::diagnostic_border(severity, app);
    s.background = platform::Background(diagnostic_styles::diagnostic_background(severity, app));
    s.text.color = diagnostic_styles::diagnostic_foreground(severity, app);
    s.padding_top = s.padding_bottom = platform::rems(0.125f);
    s.padding_left = s.padding_right = platform::rems(0.25f);
    // The message takes the same path as hover text, so markdown in it is rendered too.
    return platform::AnyElement(platform::deferred(platform::AnyElement(
        hover_popover::Popover("diagnostic-popover", target_, diagnostic_->range.start, diagnostic_->range.end,
                               diagnostic_->message)
            .style(std::move(s)))));
}

}  // namespace component
