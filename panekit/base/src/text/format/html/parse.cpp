// The pipeline of the HTML parser: bound the depth, parse once (a text of the
// simple shape gets its tree without the library), apply the minifier's text
// decisions to the tree, walk it.

#include "base/text/format/html.hpp"

#include "text/format/html/depth_bound.hpp"
#include "text/format/html/parse_blocks.hpp"
#include "text/format/html/walk.hpp"
#include "text/html_minify/minifier.hpp"

namespace html {

using namespace rich_text_detail;

namespace {

// The list holds exactly one block, the compacted root; a document that yields no block gives an
// empty division, so callers need not handle an empty list.
std::vector<BlockNode> walk_tree(const GumboTree& tree) {
    Walker walker;
    Paragraph pending;
    std::optional<BlockNode> root = walker.parse_node(tree.document(), pending);
    std::vector<BlockNode> blocks;
    blocks.push_back(BlockNode::compact(root ? std::move(*root) : BlockNode(BlockNode::Div{})));
    return blocks;
}

// `source` is the text as the caller passed it, not the bounded or minified one that was parsed.
base::ParsedDocument document_of(std::string_view source, std::vector<BlockNode> blocks) {
    base::ParsedDocument document;
    document.source = base::share_text(std::string(source));
    document.blocks = std::make_shared<const std::vector<BlockNode>>(std::move(blocks));
    return document;
}

platform::Error unreadable() { return platform::Error("the HTML parser could not read the text"); }

}  // namespace

platform::Result<std::vector<BlockNode>> parse_blocks(std::string_view html) {
    const std::optional<std::string> bounded = bound_nesting_depth(html);
    // `input` may view into `bounded`, which therefore has to live until the last parse below.
    const std::string_view input = bounded ? std::string_view(*bounded) : html;
    // The shortcut returns no tree for a text it does not handle, and the full parser then takes
    // over.
    auto tree = GumboTree::build_simple(input);
    if (!tree) tree = GumboTree::parse(input);
    if (!tree) return unreadable();
    html_minify::Minifier minifier(html_minify::Minifier::Mode::RewriteTexts);
    // In this mode the minifier changes the texts inside the tree itself, so the walk below sees
    // its whitespace decisions without a second parse.
    if (!minifier.minify_node(html_minify::MinifyContext{}, tree->document())) {
        // Texts may be half rewritten: walk a fresh tree of the text as it is.
        tree = GumboTree::parse(input);
        if (!tree) return unreadable();
    }
    return walk_tree(*tree);
}

platform::Result<base::ParsedDocument> parse(std::string_view html) {
    auto blocks = parse_blocks(html);
    if (!blocks) return blocks.error();
    return document_of(html, std::move(*blocks));
}

// Takes the longer road: the minifier writes its output as text, and that text is parsed again. If
// the first parse or the minifier fails, the bounded input is parsed instead, so only a failure of
// the last parse is reported.
platform::Result<base::ParsedDocument> parse_reparsed(std::string_view html) {
    const std::optional<std::string> bounded = bound_nesting_depth(html);
    const std::string_view input = bounded ? std::string_view(*bounded) : html;
    std::string minified;
    bool have_minified = false;
    if (const auto first = GumboTree::parse(input)) {
        html_minify::Minifier minifier;
        if (minifier.minify_node(html_minify::MinifyContext{}, first->document())) {
            // The output is taken only after success, so a partly written text is never parsed.
            minified = minifier.take_output();
            have_minified = true;
        }
    }
    const auto tree = GumboTree::parse(have_minified ? std::string_view(minified) : input);
    if (!tree) return unreadable();
    return document_of(html, walk_tree(*tree));
}

}  // namespace html
