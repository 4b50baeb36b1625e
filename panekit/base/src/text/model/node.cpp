/*
 * Builds and reads the nodes of a parsed text: paragraphs made of inline runs, code blocks, tables
 * and nested containers. Code text lives in the block's inline state, so reading it goes through
 * that state's lock. Unindented containers count as mere grouping and are unwrapped, either by
 * moving a lone child up or by listing the children in place.
 */
#include "base/text/node.hpp"

#include "text/run_sink.hpp"

namespace base {

InlineNode::InlineNode(SharedText text) : text(text ? std::move(text) : empty_text()) {}
InlineNode::InlineNode(std::string_view text) : text(share_text(std::string(text))) {}
InlineNode::InlineNode(std::string&& text) : text(share_text(std::move(text))) {}

InlineNode&& InlineNode::with_marks(std::vector<RangeMark> new_marks) && {
    marks = std::move(new_marks);
    return std::move(*this);
}

Paragraph::Paragraph(std::string_view text) { children.emplace_back(text); }

void Paragraph::push_str(std::string_view text) { push_str(std::string(text)); }

void Paragraph::push_str(std::string&& text) {
    // Read before the move below empties the string; the mark must span the whole run.
    const std::size_t length = text.size();
    children.emplace_back(std::move(text)).marks.push_back({{0, length}, TextMark{}});
}

void Paragraph::push_tag(TagPillNode tag) {
    InlineNode run;
    run.tag = std::move(tag);
    children.push_back(std::move(run));
}

void Paragraph::push_image(ImageNode image) {
    InlineNode run;
    run.image = std::move(image);
    children.push_back(std::move(run));
}

std::string Paragraph::text() const {
    std::string out;
    for (const InlineNode& run : children) out += *run.text;
    return out;
}

// An image or a tag makes a paragraph non-empty even when its text is empty.
bool Paragraph::is_empty() const {
    for (const InlineNode& run : children) {
        if (!run.text->empty() || run.image || run.tag) return false;
    }
    return true;
}

void push_merged_run(Paragraph& paragraph, std::string text, std::vector<RangeMark> marks, const TextMark* mark) {
    rich_text_detail::RunSink sink(paragraph);
    rich_text_detail::RunSink merged(sink, mark);
    merged.push_text(std::move(text), std::move(marks));
    merged.finish();
}

CodeBlock::CodeBlock(SharedText code, SharedText language, std::optional<Span> source_span)
    : span(source_span), lang(std::move(language)), state(std::make_shared<InlineState>(std::move(code))) {}

SharedText CodeBlock::code() const { return state->text(); }

// Columns beyond the parsed alignments fall back to left.
ColumnAlignment Table::alignment(std::size_t column) const {
    return column < alignments.size() ? alignments[column] : ColumnAlignment::left;
}

BlockNode BlockNode::compact(BlockNode block) {
    while (true) {
        Div* div = block.get<Div>();
        if (!div || div->indented || div->children.size() != 1) return block;
        // The child sits inside block, so it is moved out first; assigning it straight over its
        // own parent could destroy it midway.
        BlockNode child = std::move(div->children.front());
        block = std::move(child);
    }
}

// Appends to out in document order. Indented divs stay whole, since opening them would lose their
// indent, and an empty unindented div adds nothing.
void list_opened_blocks(const std::vector<BlockNode>& blocks, std::vector<const BlockNode*>& out) {
    for (const auto& block : blocks) {
        if (const auto* div = block.get<BlockNode::Div>(); div && !div->indented) list_opened_blocks(div->children, out);
        else out.push_back(&block);
    }
}

}  // namespace base
