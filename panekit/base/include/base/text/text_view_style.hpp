#pragma once
// The style of a rich text view: refinements for code blocks and tables, the
// inline-code highlight, the colours the renderers read, the heading sizes and
// the spacing. Plain data, copied by value; the heading function is shared.

#include "base/theme.hpp"
#include "platform/color.hpp"
#include "platform/highlight_style.hpp"
#include "platform/style.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace base {

// (heading level 1..6, base size in px) → font size in px.
using HeadingFontSizeFn = std::function<float(std::uint8_t level, float base_size)>;

struct TextViewStyle {
    platform::StyleRefinement code_block;
    platform::StyleRefinement table;
    platform::StyleRefinement table_head;
    platform::StyleRefinement table_cell;
    platform::HighlightStyle code_highlight;
    Hsla foreground;        // table header text, task-box border and fill
    Hsla muted_foreground;  // quotes, centred blocks, code line numbers
    Hsla link;
    Hsla selection;
    Hsla code_background;
    Hsla border;
    std::shared_ptr<const HeadingFontSizeFn> heading_font_size;  // unset: the renderer's own factors
    std::optional<Hsla> table_background;  // stripe of the even body rows
    float paragraph_gap = 1.0f;            // rems below a block
    float text_size = 14.0f;               // px; headings are sized from it
    bool is_dark = false;
    bool local_images = false;  // load images from their resolved local path

    // The default light colours, not dark.
    TextViewStyle();
    static TextViewStyle from_colors(const ColorTokens& colors, bool dark);

    TextViewStyle with_code_block(platform::StyleRefinement refinement) &&;
    TextViewStyle with_table(platform::StyleRefinement refinement) &&;
    TextViewStyle with_table_head(platform::StyleRefinement refinement) &&;
    TextViewStyle with_table_cell(platform::StyleRefinement refinement) &&;
    TextViewStyle with_heading_font_size(HeadingFontSizeFn function) &&;

    // Every field equal; two heading functions are equal when both are unset or
    // both give the same size for each level 1..6 at their own text size.
    bool operator==(const TextViewStyle& other) const;

private:
    struct Uninitialised {};
    explicit TextViewStyle(Uninitialised) {}
};

}  // namespace base
