#pragma once
// A parsed rich text document and what rendering needs beside it: the render
// context and the host hooks for Markdown.
//
// A ParsedDocument is immutable once built; a re-parse builds a new one. Its
// block list is shared, so the view, its background parse result and the
// renderers hold one list without copying; so are the segments of a document
// parsed segment by segment, between the documents that hold them. The parsers build documents on any
// thread; the renderers and the hooks in the context run on the UI thread.

#include "base/text/node.hpp"
#include "base/text/text_view_style.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace base {

struct ParsedDocument {
    SharedText source = empty_text();  // the input exactly as passed to the parser
    std::shared_ptr<const std::vector<BlockNode>> blocks = std::make_shared<const std::vector<BlockNode>>();
    // A document parsed segment by segment (html::SegmentParser) goes on after
    // `blocks` with these segments' blocks, in order; a segment is shared with the
    // other documents of the parse that met it, inline states and all.
    std::vector<std::shared_ptr<const std::vector<BlockNode>>> segments;
};

// The blocks a view lists (list_opened_blocks) of `blocks` and then of the segments.
void list_document_blocks(const ParsedDocument& document, std::vector<const BlockNode*>& out);

// What an extension parser sees of one block-level Markdown syntax node.
struct MarkdownSyntaxNode {
    std::string_view kind;     // the Markdown library's name of the node type ("paragraph", "table")
    std::optional<Span> span;  // source range, with the context's offset added
    std::string_view literal;  // the node's literal text, when it has one
};

struct MarkdownParseContext {
    std::string_view source;
    std::size_t source_offset = 0;
};

struct NodeContext;

using MarkdownBlockParser =
    std::shared_ptr<const std::function<std::optional<MarkdownNode>(const MarkdownSyntaxNode&, const MarkdownParseContext&)>>;
using MarkdownBlockRenderer = std::shared_ptr<
    const std::function<platform::AnyElement(const MarkdownNode&, const NodeContext&, platform::Window&, platform::App&)>>;

// Host hooks for Markdown, held shared by the view and read-only here. The
// default set is empty: no parsers, no renderers, revision 0, both flags off.
struct MarkdownExtensions {
    std::vector<MarkdownBlockParser> parsers;  // tried in order on every block node; the first result wins
    std::map<std::string, MarkdownBlockRenderer> renderers;  // by custom node name
    std::uint64_t revision = 0;
    bool mdx = false;          // see markdown::parse
    bool frontmatter = false;  // read YAML and TOML front matter

    // The renderer's element for the node, or nothing when no renderer has its name.
    std::optional<platform::AnyElement> render_block(const MarkdownNode& node, const NodeContext& context,
                                                     platform::Window& window, platform::App& app) const;
    // Equal flags, as many parsers, and the same renderer names.
    bool has_same_parser_configuration(const MarkdownExtensions& other) const;
};

using CodeBlockActions =
    std::shared_ptr<const std::function<platform::AnyElement(const CodeBlock&, platform::Window&, platform::App&)>>;
using TableActions =
    std::shared_ptr<const std::function<platform::AnyElement(const TableData&, platform::Window&, platform::App&)>>;
using LinkClickHandler = std::shared_ptr<
    const std::function<void(const std::string& url, const platform::ClickEvent&, platform::Window&, platform::App&)>>;

// The render context handed to every block and run. A copy copies the style and
// the definitions and shares the extensions and the four functions.
struct NodeContext {
    TextViewStyle style;
    std::map<std::string, LinkMark> link_definitions;  // identifier → link
    std::shared_ptr<const MarkdownExtensions> extensions = std::make_shared<const MarkdownExtensions>();
    std::size_t source_offset = 0;  // added to Markdown positions to form spans
    CodeBlockActions code_block_actions;
    CodeBlockHighlighter code_block_highlighter;
    TableActions table_actions;
    LinkClickHandler on_link_click;
};

}  // namespace base
