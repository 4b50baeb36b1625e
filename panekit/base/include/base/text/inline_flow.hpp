#pragma once
// `InlineFlow`: the element that lays out the inline content of one
// paragraph — styled text with highlights and links, images and pre-measured
// elements (tag pills) — in one flow. It wraps the flow into lines, seats
// text and images on each line's common baseline (an image by its baseline
// ratio, else centred), and turns every positioned piece into a child: text
// pieces become `Inline` fragments that report their selection to the text
// item's state, images become image elements that may follow a link.
//
// Measuring (`measure_inline_flow`) is a pure function of the measure items,
// the metrics and the text system, so it can be tested without a window; the
// element runs it from the layout pass and keeps the result in a shared cell,
// so prepaint and paint never measure again. UI thread only.

#include "base/text/inline.hpp"
#include "base/text/inline_text.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/text_system.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace base {

// A box length: absent means auto; a fraction is of the line height.
using FlowLength = std::optional<DefiniteLength>;

struct InlineFlowItem {
    struct Text {
        SharedText text = empty_text();
        HighlightRanges highlights;  // sorted, non-overlapping
        SharedLinks links;
        SharedInlineState state;
    };
    struct Image {
        std::string source;           // a URI, or a file path for a local image
        SharedText text;              // the title, else the alternative text
        std::optional<LinkMark> link;
        std::optional<float> baseline_ratio;
        FlowLength width, height;
    };
    struct Element {
        platform::AnyElement element;  // laid out once by the flow
        platform::Size size;
    };
    std::variant<Text, Image, Element> item;
};

// The measuring copy of an item: text with its highlights, or a box.
struct MeasureItem {
    SharedText text = empty_text();  // empty for a box
    HighlightRanges highlights;
    std::optional<platform::Size> box;  // images and elements, once sized
    std::optional<float> baseline_ratio;
    bool is_text = false;
    bool fits_line = false;  // an image: wider than the wrap width, it shrinks to it, its aspect kept
};

struct PositionedFragment {
    std::size_t item = 0;
    float x = 0, y = 0, width = 0, height = 0;
    ByteRange range;  // of a text item's text
    float font_size = 0;
    std::optional<platform::ShapedLine> line;  // text only
    std::optional<float> baseline;             // from the fragment's top
    bool boxed = false;                        // inline code: drawn inset 2 px in a background box
};

struct InlineFlowLayout {
    std::vector<PositionedFragment> fragments;
    float width = 0;   // the widest line
    float height = 0;  // the sum of the line heights
};

struct FlowMetrics {
    platform::TextStyle style;  // the window's text style
    float scale_factor = 1;
};

// A ratio that is not finite or lies outside 0..1 counts as none (it may
// come from a note's raw HTML).
std::optional<float> sane_baseline_ratio(std::optional<float> ratio);

// The box of an image from its two lengths, the line height, the rem size and
// the intrinsic size (counted only when both sides are above 0): without
// lengths the intrinsic size itself, with one the other from the aspect.
platform::Size image_box_size(FlowLength width, FlowLength height, float line_height, float rem_size,
                              std::optional<platform::Size> intrinsic);

// Measures and positions the items; no wrap width lays every hard line out whole.
InlineFlowLayout measure_inline_flow(const std::vector<MeasureItem>& items, const FlowMetrics& metrics,
                                     platform::TextSystem& text_system, std::optional<float> wrap_width);

class InlineFlow final : public platform::Element {
public:
    InlineFlow(platform::ElementId id, std::vector<InlineFlowItem> items, LinkClickHandler link_handler);

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

    // The last measured layout (tests, the view's geometry).
    std::shared_ptr<const InlineFlowLayout> layout() const { return layout_ ? layout_->value : nullptr; }

private:
    struct Cell {
        std::shared_ptr<const InlineFlowLayout> value;
    };
    struct Child {
        platform::AnyElement element;
        std::optional<std::pair<platform::Bounds, Hsla>> background;
    };

    platform::ElementId id_;
    std::vector<InlineFlowItem> items_;
    LinkClickHandler link_handler_;
    std::shared_ptr<Cell> layout_;
    std::vector<Child> children_;
};

}  // namespace base
