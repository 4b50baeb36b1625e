/*
 * Shapes a text once at full width and, if its box turns out narrower, shapes a shortened copy
 * ending in an ellipsis. `request_layout` creates the shared state, `prepaint` picks the version
 * to show once the box is known, and `paint` draws it, so they must run in that order.
 */
#include "sidebar/ellipsis_text.hpp"

#include "platform/app.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace quorvel {

struct EllipsisText::State {
    platform::TextStyle style;
    std::shared_ptr<platform::TextLayout> whole;
    std::shared_ptr<platform::TextLayout> shown;
};

namespace {

platform::TextLayout shape_one_line(platform::App& app, const std::string& text, const platform::TextStyle& style) {
    return platform::TextLayout::shape(app.text_system(), text, platform::text_runs(text, style, {}), style.font(),
                                       style.font_size, style.line_height_px(), std::nullopt);
}

}  // namespace

// With characters 8 wide, a width of 104 and an ellipsis of 10, the room is 94. The closest
// boundary is 96, after 12 characters, so the loop steps back to 88 and 11 characters remain.
std::size_t ellipsis_cut(const platform::ShapedLine& line, float width, float ellipsis_width) {
    if (line.x_for_index(line.len()) <= width) return line.len();
    const float room = width - ellipsis_width;
    // With no room beside the ellipsis nothing of the text is kept, and the caller shows the
    // ellipsis alone.
    if (room <= 0) return 0;
    std::size_t cut = line.closest_index_for_x(room);
    // The closest boundary may lie past the room: step back one character at a time.
    while (cut > 0 && line.x_for_index(cut) > room) cut = platform::unicode::floor_char_boundary(line.text, cut - 1);
    return cut;
}

platform::LayoutId EllipsisText::request_layout(platform::Window& window, platform::App& app) {
    state_ = std::make_shared<State>();
    state_->style = window.text_style();
    state_->whole = std::make_shared<platform::TextLayout>(shape_one_line(app, text_, state_->style));
    const platform::Size natural = state_->whole->size();
    platform::Style s;
    s.min_width = platform::px(0);
    s.flex_shrink = 1;
    return window.request_measured_layout(s, [natural](std::optional<float> known_w, std::optional<float>, platform::Size) {
        return platform::Size{known_w.value_or(natural.width), natural.height};
    });
}

void EllipsisText::prepaint(platform::Bounds bounds, platform::Window&, platform::App& app) {
    state_->shown = state_->whole;
    const auto& rows = state_->whole->rows();
    // The half pixel of tolerance keeps a text that misses its box by a rounding difference, say
    // 100.3 in 100, from being cut.
    if (rows.empty() || state_->whole->size().width <= bounds.size.width + 0.5f) return;
    const platform::TextLayout ellipsis = shape_one_line(app, "\u2026", state_->style);
    const std::size_t cut = ellipsis_cut(rows.front().line, bounds.size.width, ellipsis.size().width);
    state_->shown = std::make_shared<platform::TextLayout>(shape_one_line(app, text_.substr(0, cut) + "\u2026", state_->style));
}

void EllipsisText::paint(platform::Bounds bounds, platform::Window& window, platform::App&) {
    if (state_ && state_->shown) state_->shown->paint(bounds.origin, window.paint_scene());
}

}  // namespace quorvel
