/*
 * Turns a pill node into a single leaf element that paints one shaped line over a rounded quad.
 * The shaped line feeds the rest: flow_size measures it for an inline flow, request_layout takes
 * its height, and paint places it. Pills from tag_pill_item arrive already shaped, while one made
 * by the constructor alone is shaped at its first layout.
 */
#include "text/render/tag_pill.hpp"

#include "platform/app.hpp"
#include "platform/scene.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace base {

namespace {

constexpr float kPadX = 6, kPadY = 1, kMarginLeft = 6, kRadius = 4;
constexpr float kFontSize = 12;  // 0.75 rem of the windows' 16 px rem

}  // namespace

// A missing text becomes the empty text, so later reads need no null check. Only invalid UTF-8 is
// replaced by a repaired copy.
TagPill::TagPill(const TagPillNode& pill)
    : text_(pill.text ? pill.text : empty_text()),
      color_(pill.color.value_or(platform::hsla(0.6388889f, 0.55f, 0.53f, 1.0f))),
      background_(pill.background.value_or(platform::hsla(0.6388889f, 0.55f, 0.62f, 0.15f))) {
    // Shaped as given, so it must be whole characters (a note's raw HTML may hold anything).
    if (!platform::unicode::is_valid_utf8(text_of(text_)))
        text_ = share_text(platform::unicode::to_valid_utf8_lossy(text_of(text_)));
}

TagPill TagPill::shaped(const TagPillNode& pill, platform::Window& window, platform::App& app) {
    TagPill out(pill);
    out.shape(window, app);
    return out;
}

// Starts from the window's current text style, so family and alignment follow the surrounding
// text. The line height is read after the font size is set, so one that depends on the size fits
// the pill's.
void TagPill::shape(platform::Window& window, platform::App& app) {
    platform::TextStyle style = window.text_style();
    style.font_size = kFontSize;
    style.font_weight = platform::FontWeight{500};
    style.white_space = platform::WhiteSpace::nowrap;
    style.color = color_;
    const std::string& text = text_of(text_);
    line_ = app.text_system().shape_line(text, style.font_size, platform::text_runs(text, style, {}));
    line_height_ = style.line_height_px();
    align_ = style.text_align;
}

platform::Size TagPill::flow_size() const {
    const float width = line_ ? line_->width : 0;
    return {width + 2 * kPadX + kMarginLeft, line_height_ + 2 * kPadY};
}

platform::LayoutId TagPill::request_layout(platform::Window& window, platform::App& app) {
    if (!line_) shape(window, app);
    // Filling the width it is given, as a block does; as tall as its line.
    platform::Style style;
    // The margin is left to layout: the bounds given to paint start after it, so the text there is
    // inset by the padding alone.
    style.margin_left = platform::px(kMarginLeft);
    style.height = platform::px(line_height_ + 2 * kPadY);
    return window.request_layout(style, {});
}

void TagPill::paint(platform::Bounds bounds, platform::Window& window, platform::App&) {
    if (!background_.is_transparent()) {
        platform::Quad q;
        q.bounds = bounds;
        q.background = background_;
        q.corner_radii = platform::Corners<float>::all(kRadius);
        window.paint_quad(q);
    }
    if (!line_) return;
    // The text is aligned within the padding box as a text of that width would be.
    const float room = bounds.size.width - 2 * kPadX - line_->width;
    // In a box 100 wide, a line of 40 leaves 100 - 12 - 40 = 48: centred text moves by 24,
    // right-aligned text by 48.
    float dx = 0;
    if (align_ == platform::TextAlign::center) dx = room / 2;
    else if (align_ == platform::TextAlign::right) dx = room;
    const platform::Point at{bounds.origin.x + kPadX + dx, bounds.origin.y + kPadY};
    line_->paint_background(at, line_height_, window.paint_scene());
    line_->paint(at, line_height_, window.paint_scene());
}

InlineFlowItem::Element tag_pill_item(const TagPillNode& pill, platform::Window& window, platform::App& app) {
    TagPill element = TagPill::shaped(pill, window, app);
    // Read before the move below, which takes the shaped line away.
    const platform::Size size = element.flow_size();
    return {platform::AnyElement(std::move(element)), size};
}

}  // namespace base
