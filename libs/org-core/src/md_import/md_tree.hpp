#pragma once
// The Markdown document as our own small tree: what the CommonMark parser
// reads, before the passes that add the constructs it lacks and before it is
// flattened into the event stream the Org emitter reads.

#include "org_core/md_import.hpp"

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace md_import {

enum class NodeKind {
    Document,
    Paragraph,
    Heading,
    BlockQuote,
    CodeBlock,
    HtmlBlock,
    List,
    Item,
    FootnoteDefinition,
    DefinitionList,
    DefinitionTerm,
    Definition,
    Table,
    TableHead,
    TableRow,
    TableCell,
    ThematicBreak,
    Text,
    SoftBreak,
    HardBreak,
    Code,
    InlineHtml,
    Emphasis,
    Strong,
    Strikethrough,
    Superscript,
    Subscript,
    Link,
    Image,
    FootnoteReference,
    InlineMath,
    DisplayMath,
};

// A document's nodes take their texts and child lists from one memory
// resource (the conversion's arena) so that building and dropping the tree
// costs no allocation per node. Nodes made without one use the default heap;
// both kinds mix freely.
struct MdNode;
using NodeList = std::pmr::vector<MdNode>;

struct MdNode {
    MdNode() = default;
    explicit MdNode(std::pmr::memory_resource* memory) : text(memory), children(memory) {}

    NodeKind kind = NodeKind::Text;
    // Literal text, code, math or HTML; link and image destination; code
    // block info string; footnote label.
    std::pmr::string text;
    int level = 0;               // heading
    std::uint64_t start = 1;     // ordered list
    bool ordered = false;        // list
    bool tight = false;          // list
    bool fenced = false;         // code block
    bool task = false;           // item with a task marker
    bool checked = false;        // ticked task marker
    bool wiki = false;           // a "[[Page]]" link: its target names a page, not a file
    AlertKind alert = AlertKind::None;
    std::vector<Alignment> alignments;  // table
    int end_line = 0;            // where the construct ends in the source
    int end_column = 0;
    NodeList children;
};

inline MdNode make_node(NodeKind kind, std::string_view text = {},
                        std::pmr::memory_resource* memory = std::pmr::get_default_resource()) {
    MdNode node(memory);
    node.kind = kind;
    node.text = text;
    return node;
}

// The CommonMark parser with its extensions (tables, strike-through, task
// lists, autolinks, footnotes, smart punctuation) and math. Footnote
// definitions come last, in the order they end in the source.
MdNode parse_commonmark(std::string_view markdown, std::pmr::memory_resource* memory);

// Passes over the parsed tree for what the parser does not read itself.
void apply_alerts(MdNode& document);
void apply_definition_lists(MdNode& document);
void strip_heading_attributes(MdNode& document);
void apply_inline_extras(MdNode& document);  // wiki links, superscript, subscript

// The Org keyword lines for captured front matter.
std::string front_matter_keywords(std::string_view content, FrontMatterStyle style);

// The event stream of a document tree, handed over one event at a time.
using EventSink = std::function<void(const Event&)>;
void for_each_event(const MdNode& document, const EventSink& sink);

}  // namespace md_import
