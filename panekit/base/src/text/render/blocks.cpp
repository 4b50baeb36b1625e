// Blocks: the root's closure, containers with their bottom gaps, headings,
// quotes, centred blocks, lists with markers and task boxes, rules and
// extension nodes. Code blocks and tables have files of their own.
#include <fmt/format.h>

#include <string_view>

#include "base/styled.hpp"
#include "base/text/copy.hpp"
#include "base/text/render.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/svg.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "text/render/code_block.hpp"

namespace text_render::embedded {
std::string_view task_tick_svg();
}

namespace base {

using platform::AnyElement;
using platform::Div;
using platform::percent;
using platform::px;
using platform::rems;

// Any level outside 1 to 6 gets weight 400 instead of an error.
float heading_font_weight(std::uint8_t level) {
    switch (level) {
        case 1: return 700;
        case 2: case 3: case 4: case 5: return 600;
        case 6: return 500;
        default: return 400;
    }
}

// A function set on the style decides alone. Otherwise the text size is scaled: at 16, levels 1 to
// 4 give 32, 24, 20 and 18, and other levels stay at 16.
float heading_font_size(const TextViewStyle& style, std::uint8_t level) {
    if (style.heading_font_size && *style.heading_font_size) return (*style.heading_font_size)(level, style.text_size);
    float factor = 1.0f;
    switch (level) {
        case 1: factor = 2.0f; break;
        case 2: factor = 1.5f; break;
        case 3: factor = 1.25f; break;
        case 4: factor = 1.125f; break;
        default: break;
    }
    return factor * style.text_size;
}

namespace {

// Adds the space below a block as padding; the last block of its container gets none.
Div with_gap(Div d, const TextViewStyle& style, bool is_last) {
    return std::move(d).style([&](platform::StyleRefinement& s) { s.padding_bottom = rems(is_last ? 0 : style.paragraph_gap); });
}

// Draws a container's children with copies of the parent's options. With running_index a child
// takes its own position as ix, otherwise it keeps the parent's. The final child counts as last
// only when chain_last is set: a div passes its own is_last, so its final child still leaves a gap
// when more blocks follow, while quotes and centred blocks pass true because their wrapper adds
// the gap.
std::vector<AnyElement> render_children(const std::vector<BlockNode>& children, BlockRenderOptions parent, bool chain_last,
                                        bool running_index, const NodeContext& context, platform::Window& window,
                                        platform::App& app) {
    std::vector<AnyElement> out;
    for (std::size_t i = 0; i < children.size(); ++i) {
        BlockRenderOptions o = parent;
        if (running_index) o.ix = i;
        o.is_last = chain_last && i + 1 == children.size();
        out.push_back(render_block(children[i], o, context, window, app));
    }
    return out;
}

AnyElement task_box(bool checked, const NodeContext& context, float line_height) {
    const TextViewStyle& style = context.style;
    Div box = platform::div()
                  .w(rems(0.875f))
                  .h(rems(0.875f))
                  .border(1)
                  .border_color(style.foreground)
                  .flex()
                  .items(platform::Align::center)
                  .justify(platform::Justify::center);
    if (checked) {
        box = std::move(box).bg(style.foreground).child(
            platform::svg()
                .data(std::string(text_render::embedded::task_tick_svg()))
                .tint(style.is_dark ? platform::black() : platform::white())
                .size(rems(0.625f)));
    }
    // The holder is one text line high and centres the box in it, which lines the box up with the
    // item's first line. It neither grows nor shrinks, so long content cannot squeeze it.
    return platform::div()
        .flex()
        .flex_grow(0)
        .flex_shrink(0)
        .style([](platform::StyleRefinement& s) { s.margin_right = rems(0.375f); })
        .h(px(line_height))
        .items(platform::Align::center)
        .justify(platform::Justify::center)
        .child(std::move(box));
}

// Kinds that render_list puts on the item's marker row only when they come first in the item.
// Paragraphs are not among them, as they can also continue a row; nested lists are handled before
// this test.
bool is_row_kind(const BlockNode& b) {
    return b.is<BlockNode::Heading>() || b.is<BlockNode::Blockquote>() || b.is<BlockNode::Center>() ||
           b.is<BlockNode::CodeBlock>() || b.is<BlockNode::Extension>() || b.is<BlockNode::Table>() ||
           b.is<BlockNode::HorizontalRule>() || b.is<BlockNode::Div>();
}

// Draws a list as a column with one entry per child. Each item's blocks are gathered in placed:
// the first normally becomes the marker row, and later ones follow as indented blocks, nested
// lists or continuation paragraphs.
AnyElement render_list(const BlockNode::List& list, BlockRenderOptions options, const NodeContext& context,
                       platform::Window& window, platform::App& app) {
    Div column = styled::v_flex().id(platform::ElementId(list.ordered ? "ol" : "ul", options.ix)).w(percent(100)).min_w(px(0));
    column = with_gap(std::move(column), context.style, options.is_last);
    const float line_height = window.text_style().line_height_px();
    // Counts real items only, while c counts all children. If the second of three children is not
    // an item, the third still gets n = 1, so the numbering has no hole.
    std::size_t n = 0;
    for (std::size_t c = 0; c < list.children.size(); ++c) {
        const auto* item = list.children[c].get<BlockNode::ListItem>();
        if (!item) {
            column = std::move(column).child(platform::empty_element());
            continue;
        }
        // The item's blocks are drawn one level deeper and as last blocks, since the column
        // already carries the gap below the list.
        BlockRenderOptions child{c, options.depth + 1, item->checked.has_value(), list.ordered, true};
        // The row keeps the depth and task flag of the list itself, so the marker follows the
        // list's level and not that of its contents.
        BlockRenderOptions row_options = options;
        row_options.ix = c;
        row_options.ordered = list.ordered;
        std::vector<AnyElement> placed;
        bool previous_nested = false;
        for (std::size_t k = 0; k < item->children.size(); ++k) {
            const BlockNode& block = item->children[k];
            // These kinds draw nothing in an item. A paragraph that follows them still gets the
            // marker row, through the placed.empty() test below.
            if (block.is<BlockNode::ListItem>() || block.is<BlockNode::Break>() || block.is<BlockNode::Definition>() ||
                block.is<BlockNode::Empty>())
                continue;
            AnyElement rendered = render_block(block, child, context, window, app);
            // Moves rendered away, so it may run at most once for a block.
            auto as_row = [&] {
                return render_list_item_row(std::move(rendered), n, row_options, item->checked, context, line_height);
            };
            if (block.is<BlockNode::List>()) {
                // A nested list brings its own markers, so it is indented without a row of this
                // item.
                placed.push_back(platform::div().style([](platform::StyleRefinement& s) { s.margin_left = rems(1); })
                                     .child(std::move(rendered)));
                // Makes a paragraph right after the nested list start a row; it would otherwise be
                // stacked into the nested list's box.
                previous_nested = true;
                continue;
            }
            if (is_row_kind(block)) {
                if (k == 0) placed.push_back(as_row());
                else
                    placed.push_back(platform::div().w(percent(100)).min_w(px(0)).overflow_hidden()
                                         .style([](platform::StyleRefinement& s) { s.padding_left = rems(1); })
                                         .child(std::move(rendered)));
            } else if (k == 0 || previous_nested || placed.empty()) {
                placed.push_back(as_row());
            } else {
                // A continuation paragraph sits under the row, indented, without a marker.
                AnyElement last = std::move(placed.back());
                // The last entry is taken out and wrapped together with the new paragraph, so
                // placed does not grow. A third paragraph wraps again: first and second in one
                // column, that column and the third in another.
                placed.back() = styled::v_flex().child(std::move(last)).child(
                    platform::div().w(percent(100)).overflow_hidden()
                        .style([](platform::StyleRefinement& s) { s.padding_left = rems(1); })
                        .child(std::move(rendered)));
            }
            // Nested lists leave the loop body earlier, so the flag lasts until the next block
            // that is drawn.
            previous_nested = false;
        }
        column = std::move(column).child(styled::v_flex()
                                             .id(platform::ElementId("li", c))
                                             .w(percent(100))
                                             .min_w(px(0))
                                             .children(std::move(placed)));
        ++n;
    }
    return column;
}

}  // namespace

// Lays out one row: marker, task box, content. The test on checked asks whether the item has a box
// at all, not whether it is ticked. Outside a task, a plain item shows its marker, an unordered
// task item shows the box alone and an ordered one shows both; inside a task the marker is left
// out.
AnyElement render_list_item_row(AnyElement content, std::size_t item_number, BlockRenderOptions row_options,
                                std::optional<bool> checked, const NodeContext& context, float line_height) {
    // Grows and shrinks with the item; no zero basis, since the item is a column
    // and a zero basis there would take the row's height away.
    Div row = platform::div()
                  .flex_row()
                  .w(percent(100))
                  .flex_grow(1)
                  .flex_shrink(1)
                  .min_w(px(0))
                  .items(platform::Align::start);
    // A numbered item keeps its number before its box: the order is part of the list.
    if (!row_options.in_task && (!checked || row_options.ordered))
        row = std::move(row).child(platform::text(list_item_prefix(item_number, row_options.ordered, row_options.depth)));
    if (checked) row = std::move(row).child(task_box(*checked, context, line_height));
    // The zero basis and zero minimum width let the content take what the marker leaves and wrap
    // there, instead of widening the row by its longest line.
    return std::move(row).child(platform::div()
                                    .flex_grow(1)
                                    .flex_shrink(1)
                                    .flex_basis(px(0))
                                    .min_w(px(0))
                                    .overflow_hidden()
                                    .child(std::move(content)));
}

// Picks the drawing code from the type held in the block's variant, at compile time for each type.
// Containers come back here through render_children or render_list, so nesting is followed by
// recursion.
AnyElement render_block(const BlockNode& block, BlockRenderOptions options, const NodeContext& context,
                        platform::Window& window, platform::App& app) {
    const TextViewStyle& style = context.style;
    return std::visit(
        [&](const auto& node) -> AnyElement {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, BlockNode::Div>) {
                Div body = platform::div().id(platform::ElementId("div", options.ix));
                // Padding, not a margin: a listed block is laid out as a root of its own.
                if (node.indented) body = std::move(body).style([](platform::StyleRefinement& s) { s.padding_left = rems(2); });
                // A div adds no gap of its own; its children add theirs, which is why it hands its
                // own is_last down to them.
                return std::move(body).children(
                    render_children(node.children, options, options.is_last, true, context, window, app));
            } else if constexpr (std::is_same_v<T, Paragraph>) {
                return with_gap(platform::div().id(platform::ElementId("p", options.ix)), style, options.is_last)
                    .child(render_paragraph(node, context, window, app));
            } else if constexpr (std::is_same_v<T, BlockNode::Heading>) {
                // A heading has a fixed small gap below, whether or not it is last. Size and
                // weight are set on the container's text style, for the paragraph inside to pick
                // up.
                return platform::div()
                    .id(fmt::format("h{}-{}", node.level, options.ix))
                    .w(percent(100))
                    .style([&](platform::StyleRefinement& s) {
                        s.padding_bottom = rems(0.3f);
                        s.text.font_size = heading_font_size(style, node.level);
                        s.text.font_weight = platform::FontWeight{heading_font_weight(node.level)};
                    })
                    .child(render_paragraph(node.paragraph, context, window, app));
            } else if constexpr (std::is_same_v<T, BlockNode::Blockquote>) {
                Div body = platform::div()
                               .id(platform::ElementId("blockquote", options.ix))
                               .w(percent(100))
                               .text_color(style.muted_foreground)
                               .border_color(style.border)
                               .style([](platform::StyleRefinement& s) {
                                   s.border_left = 3;
                                   s.padding_left = rems(1);
                                   s.padding_right = rems(1);
                               })
                               .children(render_children(node.children, options, true, false, context, window, app));
                // The gap belongs to an outer box, so the quote's left border ends with its text
                // and does not run down through the gap.
                return with_gap(platform::div().w(percent(100)), style, options.is_last).child(std::move(body));
            } else if constexpr (std::is_same_v<T, BlockNode::Center>) {
                Div body = platform::div().id(platform::ElementId("center", options.ix)).w(percent(100)).text_color(
                    style.muted_foreground);
                // Each child gets a full-width row of its own, since centring works on the row's
                // contents.
                for (auto& child : render_children(node.children, options, true, false, context, window, app))
                    body = std::move(body).child(
                        platform::div().flex_row().w(percent(100)).justify(platform::Justify::center).child(std::move(child)));
                return with_gap(platform::div().w(percent(100)), style, options.is_last).child(std::move(body));
            } else if constexpr (std::is_same_v<T, BlockNode::List>) {
                return render_list(node, options, context, window, app);
            } else if constexpr (std::is_same_v<T, CodeBlock>) {
                return render_code_block(node, options, context, window, app);
            } else if constexpr (std::is_same_v<T, MarkdownNode>) {
                // Without extensions, or when no renderer is registered for the node's name, its
                // plain text is shown.
                auto drawn = context.extensions ? context.extensions->render_block(node, context, window, app) : std::nullopt;
                AnyElement inner = drawn ? std::move(*drawn) : AnyElement(platform::text(text_of(node.text)));
                return with_gap(platform::div(), style, options.is_last).child(std::move(inner));
            } else if constexpr (std::is_same_v<T, Table>) {
                return render_table(node, options, context, window, app);
            } else if constexpr (std::is_same_v<T, BlockNode::Break>) {
                return platform::div().id("break");
            } else if constexpr (std::is_same_v<T, BlockNode::HorizontalRule>) {
                // The coloured bar is a child of the gap box; a background on the box itself would
                // fill the gap too.
                return with_gap(platform::div(), style, options.is_last)
                    .child(platform::div().id("horizontal-rule").bg(style.border).h(px(2)));
            } else {
                // Remaining kinds draw nothing here, among them a list item met outside a list;
                // render_list draws items itself.
                return platform::empty_element();
            }
        },
        block.node);
}

// Returns a closure that draws one top-level block by index. It captures the blocks and the
// context by value, and checks the index on each call, so a stale or too large one gives an empty
// element.
BlockRenderer render_root(const ParsedDocument& document, const NodeContext& context) {
    auto blocks = document.blocks;
    return [blocks, context](std::size_t index, platform::Window& window, platform::App& app) -> AnyElement {
        if (!blocks || index >= blocks->size()) return platform::empty_element();
        BlockRenderOptions o;
        o.ix = index;
        o.is_last = index + 1 == blocks->size();
        return render_block((*blocks)[index], o, context, window, app);
    };
}

}  // namespace base
