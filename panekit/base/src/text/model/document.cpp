/*
 * Flattens a parsed document into a list of block pointers and finds, by node name, the renderers
 * that draw extension nodes.
 */
#include "base/text/document.hpp"

namespace base {

// The pointers lead into the document's own blocks, so they must not outlive them.
void list_document_blocks(const ParsedDocument& document, std::vector<const BlockNode*>& out) {
    if (document.blocks) list_opened_blocks(*document.blocks, out);
    for (const auto& segment : document.segments) list_opened_blocks(*segment, out);
}

std::optional<platform::AnyElement> MarkdownExtensions::render_block(const MarkdownNode& node,
                                                                     const NodeContext& context,
                                                                     platform::Window& window,
                                                                     platform::App& app) const {
    const auto found = renderers.find(*node.name);
    // An empty result makes the caller draw the node's plain text instead.
    if (found == renderers.end() || !found->second) return std::nullopt;
    return (*found->second)(node, context, window, app);
}

bool MarkdownExtensions::has_same_parser_configuration(const MarkdownExtensions& other) const {
    if (mdx != other.mdx || frontmatter != other.frontmatter) return false;
    if (parsers.size() != other.parsers.size() || renderers.size() != other.renderers.size()) return false;
    // Only the names of renderers count, not their functions: with equal sizes, finding each name
    // on the other side proves the name sets equal.
    for (const auto& [name, renderer] : renderers) {
        if (!other.renderers.contains(name)) return false;
    }
    return true;
}

}  // namespace base
