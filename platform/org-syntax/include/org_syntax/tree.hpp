#pragma once
// The lossless Org syntax tree. Every byte of the parsed text belongs to exactly
// one leaf; inner nodes cover the bytes of their leaves. Nodes are stored in
// document (pre-)order, so a node's subtree is the index range
// [id, subtree_end) and walking never needs recursion.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_syntax/table_allocator.hpp"

namespace org_syntax {

using NodeId = std::uint32_t;
inline constexpr NodeId no_node = 0xffffffffu;

enum class Kind : std::uint8_t {
    // ---- elements (inner nodes)
    document,
    section,            // the body under a headline (or before the first one)
    headline,           // a headline with its whole subtree (section and sub-headlines)
    title,              // the title objects of a headline
    tag_list,           // ":a:b:" at the end of a headline line
    planning,           // SCHEDULED: / DEADLINE: / CLOSED: line under a headline
    property_drawer,
    node_property,      // ":NAME: value" inside a property drawer
    drawer,
    contents,           // the inner part of a block, drawer or dynamic block
    src_block,
    example_block,
    export_block,
    comment_block,
    quote_block,
    center_block,
    verse_block,
    special_block,      // #+begin_NAME with any other name
    dynamic_block,
    keyword,            // #+KEY: value (affiliated keywords included)
    plain_list,
    item,
    item_tag,           // the "tag" of a descriptive item, before " :: "
    checkbox,           // "[ ]", "[X]", "[-]" (the status is a child token)
    table,
    table_row,          // standard row or rule row (see table_row_is_rule)
    table_cell,
    footnote_definition,
    fixed_width,
    horizontal_rule,
    comment,
    latex_environment,
    clock,
    paragraph,
    // ---- objects (inner nodes)
    bold,
    italic,
    underline,
    strike_through,
    code,
    verbatim,
    link,               // bracket, angle or plain link (see link_form)
    description,        // the description objects of a link or an inline footnote
    target,             // <<target>>
    radio_target,       // <<<target>>>
    superscript,
    subscript,
    footnote_reference,
    // ---- object leaves
    timestamp,
    entity,
    export_snippet,
    line_break,
    statistics_cookie,
    macro,
    inline_src_block,
    inline_call,
    latex_fragment,
    // ---- syntax leaves
    text,               // content text: what readers see
    whitespace,         // structural blanks
    newline,            // "\n" or "\r\n" ending an element's line
    blank_line,         // a whole blank line with its line end
    marker,             // punctuation of the syntax: "#+", ":", "[[", "*" ...
    stars,
    todo_keyword,
    priority,           // "[#A]"
    tag,
    bullet,
    counter,            // "[@3]"
    token,              // a meaningful word; its field says what it is
    raw,                // bytes kept verbatim without a meaning of their own
};

// The role of a node inside its parent, for readers that query by field.
enum class Field : std::uint8_t {
    none,
    name,        // block, drawer, dynamic block, keyword key, property name, planning keyword
    end_name,    // name on a block's or dynamic block's end line
    parameter,   // one word of a block's parameters
    value,       // keyword value, property value, comment text
    contents,    // block or drawer contents
    label,       // footnote label
    status,      // checkbox status character
    path,        // link path
    title,
};

struct Node {
    Kind kind = Kind::document;
    Field field = Field::none;
    std::uint16_t flags = 0;       // kind-specific, read through the accessors
    std::uint32_t data = 0;        // kind-specific, read through the accessors
    std::uint32_t start = 0;       // byte range in the text
    std::uint32_t end = 0;
    NodeId parent = no_node;
    NodeId subtree_end = 0;        // one past the last node of the subtree
};

using NodeTable = std::vector<Node, TableAllocator<Node>>;

// The text is shared and never moves, so views taken from a tree stay valid
// while any copy of the tree lives, even after the tree itself was moved.
class Tree {
public:
    Tree() : text_(std::make_shared<const std::string>()) {}
    Tree(std::string text, NodeTable nodes)
        : text_(std::make_shared<const std::string>(std::move(text))), nodes_(std::move(nodes)) {}

    std::string_view text() const { return *text_; }
    NodeId root() const { return 0; }
    std::size_t size() const { return nodes_.size(); }
    const Node& node(NodeId id) const { return nodes_[id]; }
    const NodeTable& nodes() const { return nodes_; }

    Kind kind(NodeId id) const { return nodes_[id].kind; }
    bool is_leaf(NodeId id) const { return nodes_[id].subtree_end == id + 1 && is_leaf_kind(nodes_[id].kind); }
    // The raw text of a node: a slice of the input.
    std::string_view source(NodeId id) const {
        return std::string_view(*text_).substr(nodes_[id].start, nodes_[id].end - nodes_[id].start);
    }
    NodeId parent(NodeId id) const { return nodes_[id].parent; }
    NodeId first_child(NodeId id) const {
        return id + 1 < nodes_[id].subtree_end ? id + 1 : no_node;
    }
    NodeId next_sibling(NodeId id) const {
        const NodeId p = nodes_[id].parent;
        if (p == no_node) return no_node;
        const NodeId next = nodes_[id].subtree_end;
        return next < nodes_[p].subtree_end ? next : no_node;
    }
    std::vector<NodeId> children(NodeId id) const;
    // First direct child with the given kind (and field, when not none).
    NodeId child(NodeId id, Kind kind) const;
    NodeId child_by_field(NodeId id, Field field) const;

    static bool is_leaf_kind(Kind k) { return k >= Kind::timestamp; }

private:
    std::shared_ptr<const std::string> text_;
    NodeTable nodes_;
};

// Stable lower-case name of a kind ("src_block", "table_cell" ...).
std::string_view kind_name(Kind kind);
std::string_view field_name(Field field);

bool is_block(Kind kind);      // the eight #+begin_NAME block kinds
bool is_object(Kind kind);     // objects inside paragraphs, titles, cells ...

// Foldable ranges for an editor: "section" for a headline's subtree, "block"
// for blocks, "drawer" for drawers and property drawers, "dynamic_block".
std::optional<std::string_view> fold_kind(Kind kind);

// The node's name in the vocabulary of Org highlight queries: "section" (a
// headline's subtree; the parts of the headline line are its direct children,
// there is no separate "headline" node), "item" (a headline title; its TODO
// keyword and priority are the todo_keyword and priority leaves before it),
// "tag_list", "tag", "stars",
// "plan", "timestamp", "property_drawer", "property", "directive" (keyword),
// "comment", "block", "dynamic_block", "drawer", "contents", "list",
// "listitem", "bullet", "checkbox", "table", "row", "hr" (rule row), "cell",
// "fndef", "latex_env", "paragraph", "body" (a section), "expr" (a name,
// parameter, label or status word), "value"; markers answer with their own
// text, as anonymous nodes do; other nodes with kind_name.
std::string_view query_name(const Tree& tree, NodeId node);

// Empty when the tree is sound: leaves cover the text exactly once, in order,
// and every node lies inside its parent; otherwise the first fault found.
std::string check_structure(const Tree& tree);

// One line per node, indented by depth: `kind[field] start..end "text"` where
// the text is shown for leaves only. Meant for tests and debugging.
std::string dump(const Tree& tree);
// A compact one-line form: inner nodes as `(kind[field] child ...)`, text
// leaves as their quoted text, other leaves as `kind[field]:"text"`;
// whitespace and newline leaves are left out.
std::string dump_compact(const Tree& tree, NodeId from = 0);

}  // namespace org_syntax
