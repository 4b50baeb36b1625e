#pragma once
// Drawing a parsed rich text document: one element tree per top-level block,
// built afresh on every frame that shows the block. Paragraphs become inline
// text or an inline flow (text, images and tag pills wrapped together),
// headings, quotes, centred blocks, lists with markers and task boxes, code
// blocks with their highlights and line numbers, tables in proportional or
// horizontally scrolling columns.
//
// The rendering reads the nodes, the `NodeContext` and the base theme. It
// writes only what the nodes keep for the view: the text of each inline state
// it draws (so selection and copy read back what was drawn), a code block's
// line-numbered text with its excluded ranges, and each code block's
// highlight cache (filled once per highlighter). UI thread only.

#include "base/text/document.hpp"
#include "base/text/inline_text.hpp"
#include "platform/element.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace base {

struct BlockRenderOptions {
    std::size_t ix = 0;     // index among the siblings; the number in most ids
    std::size_t depth = 0;  // list nesting: 0 outside lists
    bool in_task = false;   // the enclosing list item has a task box
    bool ordered = false;   // the enclosing list is ordered
    bool is_last = false;   // ends its container chain: no bottom gap
};

// ---- paragraphs

InlineHighlight mark_highlight(const TextMark& mark, const TextViewStyle& style, const platform::App& app);
// "md-{start}:{end}", md-0:0 without a span.
std::string span_element_id(const std::optional<Span>& span);
platform::AnyElement render_paragraph(const Paragraph& paragraph, const NodeContext& context, platform::Window& window,
                                      platform::App& app);
platform::AnyElement render_tag_pill(const TagPillNode& pill);
// The text of a paragraph's plain runs with their highlights and links, as
// a paragraph collects one group of runs (also used to measure table cells).
struct TextGroup {
    std::string text;
    HighlightRanges highlights;
    std::vector<std::pair<ByteRange, LinkMark>> links;
    void add_run(const InlineNode& run, const NodeContext& context, const platform::App& app);
};

// ---- blocks

// The renderer the rich text view hands its list: block `index` of `blocks`.
using BlockRenderer = std::function<platform::AnyElement(std::size_t index, platform::Window&, platform::App&)>;
BlockRenderer render_root(const ParsedDocument& document, const NodeContext& context);

platform::AnyElement render_block(const BlockNode& block, BlockRenderOptions options, const NodeContext& context,
                                  platform::Window& window, platform::App& app);
platform::AnyElement render_list_item_row(platform::AnyElement content, std::size_t item_number,
                                          BlockRenderOptions row_options, std::optional<bool> checked,
                                          const NodeContext& context, float line_height);
platform::AnyElement render_table(const Table& table, BlockRenderOptions options, const NodeContext& context,
                                  platform::Window& window, platform::App& app);

// The heading's font size in px: the style's function when set, else the
// level's factor times the base size.
float heading_font_size(const TextViewStyle& style, std::uint8_t level);
float heading_font_weight(std::uint8_t level);

// The text shown for a line-numbered code block and the ranges of its number
// prefixes. Numbering saturates at the largest value instead of wrapping.
struct NumberedCode {
    std::string text;
    std::vector<ByteRange> prefixes;
    std::vector<std::size_t> line_starts;  // in the code text, one per line
};
NumberedCode number_code_lines(const std::string& code, std::size_t line_start);

// The table's column lengths for the proportional mode (bytes of the longest
// cell text, at least 5) and the measured and clamped widths of the scroll mode.
std::vector<std::size_t> table_column_lengths(const Table& table);
struct ColumnWidths {
    std::vector<float> measured;  // W
    std::vector<float> clamped;   // K
    float content_width = 2;
};
ColumnWidths table_column_widths(const Table& table, const NodeContext& context, platform::Window& window,
                                 platform::App& app);

}  // namespace base
