// The block walk of the HTML parser: the pending paragraph and the elements
// that make blocks.

#include "text/format/html/walk.hpp"

#include "base/text/format/html.hpp"
#include "platform/numbers.hpp"


namespace html {

using namespace rich_text_detail;

namespace {

bool has_content(const Paragraph& paragraph) { return !paragraph.is_empty(); }

// The flushed list L with X: X alone when L is empty, else a Div of L and X.
BlockNode with_flushed(std::vector<BlockNode> flushed, BlockNode block) {
    if (flushed.empty()) return block;
    flushed.push_back(std::move(block));
    return BlockNode::Div{std::nullopt, std::move(flushed)};
}

std::optional<BlockNode> flushed_result(std::vector<BlockNode> flushed) {
    if (flushed.empty()) return std::nullopt;
    if (flushed.size() == 1) return std::move(flushed.front());
    return BlockNode::Div{std::nullopt, std::move(flushed)};
}

}  // namespace

namespace {

// The runs inline_children makes of the children, as far as the children tell
// (texts joined across comments are one): the room to reserve, so the run list
// is not grown and moved run by run.
std::size_t count_runs(const GumboNode* element) {
    std::size_t count = 0;
    bool in_text = false;
    for (std::size_t i = 0, n = child_count(element); i < n; ++i) {
        const GumboNode* child = child_at(element, i);
        if (child->type == GUMBO_NODE_COMMENT) continue;
        const bool text = is_text(child);
        if (!text || !in_text) ++count;
        in_text = text;
    }
    return count;
}

// The blocks consume_children_nodes makes of the children, as far as the
// children tell (each element and each text one, the pending paragraph before
// them one): the room to reserve, so the list is not grown block by block.
std::size_t count_blocks(const GumboNode* node) {
    std::size_t count = 1;
    for (std::size_t i = 0, n = child_count(node); i < n; ++i) {
        const GumboNode* child = child_at(node, i);
        if (is_text(child) ? !text_view(child).empty() : child->type != GUMBO_NODE_COMMENT) ++count;
    }
    return count;
}

}  // namespace

Paragraph Walker::inline_children(const GumboNode* element) {
    Paragraph paragraph;
    paragraph.children.reserve(count_runs(element));
    RunSink runs(paragraph);
    for_each_child(
        element, [&](std::string_view text) { runs.push_str(text); },
        [&](const GumboNode* child) { parse_paragraph(runs, child); });
    return paragraph;
}

void Walker::consume_paragraph(std::vector<BlockNode>& blocks, Paragraph& pending) {
    if (!has_content(pending)) return;
    blocks.emplace_back(std::move(pending));
    pending = Paragraph();
}

std::vector<BlockNode> Walker::consume_children_nodes(const GumboNode* node, Paragraph& pending) {
    std::vector<BlockNode> blocks;
    blocks.reserve(count_blocks(node));
    consume_paragraph(blocks, pending);
    for_each_child(
        node,
        [&](std::string_view text) {
            pending.push_str(text);
            consume_paragraph(blocks, pending);
        },
        [&](const GumboNode* child) {
            if (auto block = parse_node(child, pending)) blocks.push_back(std::move(*block));
            consume_paragraph(blocks, pending);
        });
    return blocks;
}

std::optional<BlockNode> Walker::parse_node(const GumboNode* node, Paragraph& pending) {
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT: return BlockNode::Div{std::nullopt, consume_children_nodes(node, pending)};
    case GUMBO_NODE_COMMENT: return std::nullopt;
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        if (!text_view(node).empty()) pending.push_str(text_view(node));
        return std::nullopt;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: break;
    }
    if (depth_ >= kMaxDepth) {
        const std::string text = extract_text_content(node);
        if (!text.empty()) pending.push_str(text);
        return std::nullopt;
    }
    ++depth_;
    auto block = parse_element(node, element_kind(node), pending);
    --depth_;
    return block;
}

std::optional<BlockNode> Walker::parse_element(const GumboNode* element, ElementKind kind, Paragraph& pending) {
    using K = ElementKind;
    if (kind == K::Style || kind == K::Script) return std::nullopt;
    // A term of a description list is a line of its own, as a paragraph is.
    if (kind == K::P || kind == K::Term) {
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        Paragraph paragraph = inline_children(element);
        if (!paragraph.is_empty()) flushed.emplace_back(std::move(paragraph));
        return flushed_result(std::move(flushed));
    }
    if (const int level = heading_level(kind)) {
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        Paragraph paragraph = inline_children(element);
        BlockNode::Heading heading{std::move(paragraph), std::nullopt, static_cast<std::uint8_t>(level)};
        return with_flushed(std::move(flushed), std::move(heading));
    }
    if (kind == K::Ul || kind == K::Ol) {
        // Text standing before the list (an item's words before its sub-list)
        // is a paragraph of its own, not a child of the list, which draws only items.
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        return with_flushed(std::move(flushed),
                            BlockNode::List{std::nullopt, consume_children_nodes(element, pending), kind == K::Ol});
    }
    if (kind == K::Li) return parse_list_item(element, pending);
    if (kind == K::Blockquote) return BlockNode::Blockquote{std::nullopt, consume_children_nodes(element, pending)};
    if (kind == K::Div && has_class_token(element, "center")) {
        return BlockNode::Center{std::nullopt, consume_children_nodes(element, pending)};
    }
    if (kind == K::Pre) {
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        PreContent content = extract_pre_content(element);
        base::CodeBlock code(base::share_text(std::move(content.code)),
                             content.lang ? std::make_shared<const std::string>(std::move(*content.lang)) : nullptr,
                             std::nullopt);
        if (const auto start = attr_value(element, "data-line-start")) {
            code.line_start = platform::numbers::parse_usize(*start);
        }
        return with_flushed(std::move(flushed), std::move(code));
    }
    if (kind == K::Table) {
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        return with_flushed(std::move(flushed), parse_table(element));
    }
    if (kind == K::Hr) {
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        return with_flushed(std::move(flushed), BlockNode::HorizontalRule{});
    }
    if (kind == K::Br) return BlockNode::Break{};
    // An image outside a paragraph flows with the text around it, as in a
    // browser (a formula set between two paragraphs leaves the text after it
    // outside both).
    if (kind == K::Img) {
        if (auto image = image_node(element)) pending.push_image(std::move(*image));
        return std::nullopt;
    }
    if (kind == K::Description) {
        // The description of a term: lines of its own, set in.
        std::vector<BlockNode> flushed;
        consume_paragraph(flushed, pending);
        std::vector<BlockNode> blocks = block_children(element, pending);
        if (blocks.empty()) return flushed_result(std::move(flushed));
        return with_flushed(std::move(flushed), BlockNode::Div{std::nullopt, std::move(blocks), true});
    }
    if (kind == K::BlockList || kind == K::Div) {
        std::vector<BlockNode> blocks = block_children(element, pending);
        if (blocks.empty()) return std::nullopt;
        return BlockNode::Div{std::nullopt, std::move(blocks)};
    }
    RunSink runs(pending);
    parse_paragraph(runs, element);
    return std::nullopt;
}

std::vector<BlockNode> Walker::block_children(const GumboNode* element, Paragraph& pending) {
    std::vector<BlockNode> blocks;
    consume_paragraph(blocks, pending);
    for_each_child(
        element, [&](std::string_view text) { pending.push_str(text); },
        [&](const GumboNode* child) {
            if (auto block = parse_node(child, pending)) blocks.push_back(std::move(*block));
        });
    consume_paragraph(blocks, pending);
    return blocks;
}

BlockNode Walker::parse_list_item(const GumboNode* element, Paragraph& pending) {
    std::vector<BlockNode> children;
    consume_paragraph(children, pending);
    const auto take_inline = [&](Paragraph& inline_content) {
        // Inline content joins the paragraph before it. Content without text
        // (an image inside a span) is kept too.
        if (!has_content(inline_content)) return;
        if (!children.empty()) {
            if (auto* last = children.back().get<Paragraph>()) {
                for (auto& run : inline_content.children) last->children.push_back(std::move(run));
                return;
            }
        }
        children.emplace_back(std::move(inline_content));
    };
    for_each_child(
        element,
        [&](std::string_view text) {
            Paragraph inline_content;
            inline_content.push_str(text);
            take_inline(inline_content);
        },
        [&](const GumboNode* child) {
            Paragraph inline_content;
            if (auto block = parse_node(child, inline_content)) children.push_back(std::move(*block));
            take_inline(inline_content);
        });
    std::vector<BlockNode> flat;
    for (BlockNode& child : children) {
        if (auto* div = child.get<BlockNode::Div>(); div && !div->indented) {
            for (BlockNode& grandchild : div->children) flat.push_back(std::move(grandchild));
        } else {
            flat.push_back(std::move(child));
        }
    }
    const std::optional<bool> checked = detect_checkbox_marker(flat);
    return BlockNode::ListItem{std::nullopt, std::move(flat), false, checked};
}

BlockNode Walker::parse_table(const GumboNode* element) {
    base::Table table;
    for (std::size_t i = 0, n = child_count(element); i < n; ++i) {
        const GumboNode* child = child_at(element, i);
        if (element_kind(child) == ElementKind::TableSection) {
            for (std::size_t j = 0, m = child_count(child); j < m; ++j) parse_table_row(table, child_at(child, j));
        } else {
            parse_table_row(table, child);
        }
    }
    return table;
}

void Walker::parse_table_row(base::Table& table, const GumboNode* row) {
    base::TableRow cells;
    std::vector<base::ColumnAlignment> alignments;
    cells.reserve(child_count(row));
    alignments.reserve(child_count(row));
    for (std::size_t i = 0, n = child_count(row); i < n; ++i) {
        const GumboNode* cell = child_at(row, i);
        if (element_kind(cell) != ElementKind::Cell) continue;
        const auto style = style_attrs(cell);
        base::ColumnAlignment alignment = base::ColumnAlignment::left;
        if (const auto found = style.find("text-align"); found != style.end()) {
            if (found->second == "center") alignment = base::ColumnAlignment::center;
            if (found->second == "right") alignment = base::ColumnAlignment::right;
        }
        Paragraph paragraph = inline_children(cell);
        cells.push_back(base::TableCell{std::move(paragraph)});
        alignments.push_back(alignment);
    }
    if (cells.empty()) return;
    if (table.alignments.empty()) {
        for (base::ColumnAlignment alignment : alignments) {
            if (alignment != base::ColumnAlignment::left) {
                table.alignments = alignments;
                break;
            }
        }
    }
    table.rows.push_back(std::move(cells));
}

}  // namespace html
