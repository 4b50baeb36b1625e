#pragma once
// The tag pill's element: its text at 0.75 rem, weight 500, on a rounded
// background, padded 1 px above and below and 6 px at the sides, with a 6 px
// left margin. A paragraph may hold hundreds of pills (a heading that every
// record of a note links to), so the pill is one leaf that paints a quad and
// one shaped line instead of a box and a text element laid out apart; the
// line is shaped once, also for the inline flow's measure. UI thread only.

#include "base/text/inline_flow.hpp"
#include "base/text/node.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/text_system.hpp"

#include <optional>

namespace base {

class TagPill final : public platform::Element {
public:
    explicit TagPill(const TagPillNode& pill);
    // The pill with its text shaped for the window's current text style.
    static TagPill shaped(const TagPillNode& pill, platform::Window& window, platform::App& app);

    // The box the pill takes in a line: its text, the padding and the margin.
    platform::Size flow_size() const;

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    void shape(platform::Window& window, platform::App& app);

    SharedText text_;
    Hsla color_;
    Hsla background_;
    std::optional<platform::ShapedLine> line_;
    float line_height_ = 0;
    platform::TextAlign align_ = platform::TextAlign::left;
};

// A pill as an item of an inline flow, shaped once.
InlineFlowItem::Element tag_pill_item(const TagPillNode& pill, platform::Window& window, platform::App& app);

}  // namespace base
