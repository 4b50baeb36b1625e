#pragma once
// The walk of the HTML parser over the HTML5 parser's tree: the block walk with
// its pending paragraph, list items, code blocks, tables and images, and the
// inline walk that merges the content of an inline element into one run.
//
// The tree is read as a second parse of the minified text would give it:
// texts hold what the minifier writes (see Minifier's rewrite mode), comments
// are skipped, and neighbouring texts with only comments between them are read
// as one text, as the second parse would join them.

#include "base/text/node.hpp"
#include "text/format/html/element_kind.hpp"
#include "text/gumbo_tree.hpp"
#include "text/run_sink.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace html {


using base::BlockNode;
using base::Paragraph;
using base::TextMark;

// The first attribute of that local name, trimmed with each run of whitespace
// cut to its first character (as written by the minifier).
std::optional<std::string> attr_value(const GumboNode* element, std::string_view name);
std::map<std::string, std::string> style_attrs(const GumboNode* element);
bool has_class_token(const GumboNode* element, std::string_view token);
struct WidthHeight {
    std::optional<base::DefiniteLength> width;
    std::optional<base::DefiniteLength> height;
};
WidthHeight attr_width_height(const GumboNode* element);
std::optional<float> attr_baseline_ratio(const GumboNode* element);
std::string extract_text_content(const GumboNode* node);
struct PreContent {
    std::string code;
    std::optional<std::string> lang;
};
PreContent extract_pre_content(const GumboNode* pre);

class Walker {
public:
    std::optional<BlockNode> parse_node(const GumboNode* node, Paragraph& pending);
    void parse_paragraph(rich_text_detail::RunSink& runs, const GumboNode* node);
    void merge_children_with_mark(const GumboNode* element, rich_text_detail::RunSink& runs,
                                  const std::optional<TextMark>& mark);
    static void consume_paragraph(std::vector<BlockNode>& blocks, Paragraph& pending);
    std::vector<BlockNode> consume_children_nodes(const GumboNode* node, Paragraph& pending);
    void parse_table_row(base::Table& table, const GumboNode* row);

    // Beyond this depth the walk reads an element's text only (the nesting is
    // bounded before parsing; this keeps the recursion bounded whatever comes).
    static constexpr int kMaxDepth = 600;

private:
    // A new paragraph filled with the element's children.
    Paragraph inline_children(const GumboNode* element);
    std::optional<BlockNode> parse_element(const GumboNode* element, ElementKind kind, Paragraph& pending);
    // The children as blocks, the text between them gathered into paragraphs
    // (`pending` first, flushed before the first block).
    std::vector<BlockNode> block_children(const GumboNode* element, Paragraph& pending);
    BlockNode parse_list_item(const GumboNode* element, Paragraph& pending);
    BlockNode parse_table(const GumboNode* element);
    std::optional<base::ImageNode> image_node(const GumboNode* element);
    void push_tag_pill(rich_text_detail::RunSink& runs, const GumboNode* span);
    std::optional<TextMark> style_mark(const GumboNode* element);

    int depth_ = 0;
};

// Calls on_text for each logical text child (non-empty) and on_node for each
// other child that is not a comment, in order.
template <class OnText, class OnNode>
void for_each_child(const GumboNode* node, OnText&& on_text, OnNode&& on_node) {
    using namespace rich_text_detail;
    const std::size_t count = child_count(node);
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        const GumboNode* child = child_at(node, i);
        if (child->type == GUMBO_NODE_COMMENT) continue;
        if (!is_text(child)) {
            on_node(child);
            continue;
        }
        std::string_view text = text_view(child);
        bool several = false;
        std::size_t j = i + 1;
        for (; j < count; ++j) {
            const GumboNode* next = child_at(node, j);
            if (next->type == GUMBO_NODE_COMMENT) continue;
            if (!is_text(next)) break;
            if (!several) joined.assign(text);
            several = true;
            joined += text_view(next);
        }
        i = j - 1;
        if (several) text = joined;
        if (!text.empty()) on_text(text);
    }
}

}  // namespace html
