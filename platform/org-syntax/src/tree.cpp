/*
 * Lookups, names, a consistency check and text dumps for the syntax tree. Nodes lie in one
 * preorder table, so the dumps and the check are single forward loops, and the dumps track nesting
 * with a stack of open nodes popped once the index reaches their subtree_end. The name functions
 * index tables laid out in enum order, and the kind tests compare enum ranges, so reordering Kind
 * or Field affects both.
 */
#include "org_syntax/tree.hpp"

#include <fmt/format.h>

namespace org_syntax {

// Collects direct children only, in sibling order; a node without children gives an empty vector.
std::vector<NodeId> Tree::children(NodeId id) const {
    std::vector<NodeId> out;
    for (NodeId c = first_child(id); c != no_node; c = next_sibling(c)) out.push_back(c);
    return out;
}

// Returns the first direct child of that kind, or no_node. It follows the sibling chain, so the
// cost grows with the number of children passed over.
NodeId Tree::child(NodeId id, Kind kind) const {
    for (NodeId c = first_child(id); c != no_node; c = next_sibling(c))
        if (nodes_[c].kind == kind) return c;
    return no_node;
}

NodeId Tree::child_by_field(NodeId id, Field field) const {
    for (NodeId c = first_child(id); c != no_node; c = next_sibling(c))
        if (nodes_[c].field == field) return c;
    return no_node;
}

std::string_view kind_name(Kind kind) {
    static constexpr std::string_view names[] = {
        "document", "section", "headline", "title", "tag_list", "planning", "property_drawer", "node_property",
        "drawer", "contents", "src_block", "example_block", "export_block", "comment_block", "quote_block",
        "center_block", "verse_block", "special_block", "dynamic_block", "keyword", "plain_list", "item",
        "item_tag", "checkbox", "table", "table_row", "table_cell", "footnote_definition", "fixed_width",
        "horizontal_rule", "comment", "latex_environment", "clock", "paragraph", "bold", "italic", "underline",
        "strike_through", "code", "verbatim", "link", "description", "target", "radio_target", "superscript",
        "subscript", "footnote_reference", "timestamp", "entity", "export_snippet", "line_break",
        "statistics_cookie", "macro", "inline_src_block", "inline_call", "latex_fragment", "text", "whitespace",
        "newline", "blank_line", "marker", "stars", "todo_keyword", "priority", "tag", "bullet", "counter", "token",
        "raw",
    };
    // Catches a missing or extra name, but not two names in the wrong order: a new kind needs its
    // name at the matching position.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<std::size_t>(Kind::raw) + 1);
    return names[static_cast<std::size_t>(kind)];
}

std::string_view field_name(Field field) {
    static constexpr std::string_view names[] = {"",      "name",   "end_name", "parameter", "value",
                                                 "contents", "label", "status", "path",      "title"};
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<std::size_t>(Field::title) + 1);
    return names[static_cast<std::size_t>(field)];
}

// A range test on the enum: a kind inserted between src_block and special_block counts as a block
// here, in fold_kind and in query_name.
bool is_block(Kind kind) { return kind >= Kind::src_block && kind <= Kind::special_block; }

bool is_object(Kind kind) { return kind >= Kind::bold && kind <= Kind::latex_fragment; }

// Gives the fold category, or nullopt for a kind that does not fold. dynamic_block needs its own
// case because it falls outside the is_block range.
std::optional<std::string_view> fold_kind(Kind kind) {
    if (kind == Kind::headline) return "section";
    if (is_block(kind)) return "block";
    if (kind == Kind::drawer || kind == Kind::property_drawer) return "drawer";
    if (kind == Kind::dynamic_block) return "dynamic_block";
    return std::nullopt;
}

// Returns an empty string for a sound tree, otherwise a message about the first problem found. The
// main rule is that the leaves, in order, tile the text without gaps or overlaps.
std::string check_structure(const Tree& tree) {
    const auto len = static_cast<std::uint32_t>(tree.text().size());
    if (tree.size() == 0) return "no nodes";
    const Node& root = tree.node(0);
    if (root.kind != Kind::document || root.start != 0 || root.end != len || root.parent != no_node ||
        root.subtree_end != tree.size())
        return "root does not cover the text";
    // End of the last leaf seen, which is where the next node has to start. After a leaf 0..3, a
    // leaf 2 covering 4..6 is reported as "leaf 2 starts at 4 instead of 3".
    std::uint32_t pos = 0;
    for (NodeId i = 0; i < tree.size(); ++i) {
        const Node& n = tree.node(i);
        if (n.start > n.end) return fmt::format("node {} has a reversed range", i);
        if (i > 0) {
            // A parent precedes its children in preorder. Requiring a smaller id also rules out
            // cycles and means the parent's own ranges were checked already.
            if (n.parent == no_node || n.parent >= i) return fmt::format("node {} has a bad parent", i);
            const Node& p = tree.node(n.parent);
            if (n.subtree_end <= i || n.subtree_end > p.subtree_end) return fmt::format("node {} has a bad subtree", i);
            if (n.start < p.start || n.end > p.end) return fmt::format("node {} lies outside its parent", i);
        }
        if (Tree::is_leaf_kind(n.kind)) {
            if (n.subtree_end != i + 1) return fmt::format("leaf {} has children", i);
            if (n.start != pos) return fmt::format("leaf {} starts at {} instead of {}", i, n.start, pos);
            if (n.end == n.start) return fmt::format("leaf {} is empty", i);
            pos = n.end;
        } else if (n.start != pos) {
            // An inner node starts where its first leaf will, so it is compared with pos but does
            // not advance it.
            return fmt::format("node {} starts at {} instead of {}", i, n.start, pos);
        }
    }
    // Catches text left uncovered after the last leaf, which the checks inside the loop cannot
    // see.
    if (pos != len) return fmt::format("leaves end at {} of {}", pos, len);
    return {};
}

// Maps a node to the name used for queries, which often differs from kind_name. It takes the node
// rather than its kind because rows depend on flags, and tokens on their field and parent.
std::string_view query_name(const Tree& tree, NodeId node) {
    const Node& n = tree.node(node);
    if (is_block(n.kind)) return "block";
    switch (n.kind) {
        case Kind::headline: return "section";
        case Kind::section: return "body";
        case Kind::title: return "item";
        case Kind::planning: return "plan";
        case Kind::node_property: return "property";
        case Kind::keyword: return "directive";
        case Kind::plain_list: return "list";
        case Kind::item: return "listitem";
        case Kind::table_row: return n.flags != 0 ? "hr" : "row";
        case Kind::table_cell: return "cell";
        case Kind::footnote_definition: return "fndef";
        case Kind::latex_environment: return "latex_env";
        // A marker is named by its own source text, so this result is tied to the tree's text,
        // unlike the literals returned elsewhere.
        case Kind::marker: return tree.source(node);
        case Kind::token:
            if (n.field == Field::value) return "value";
            if (n.field == Field::name && tree.kind(n.parent) == Kind::planning) return "entry";
            return "expr";
        default: return kind_name(n.kind);
    }
}

namespace {

// Escapes line breaks, tabs, quotes and backslashes so that a leaf stays on one line of a dump;
// other bytes, UTF-8 included, pass unchanged.
void append_quoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string dump(const Tree& tree) {
    std::string out;
    std::vector<NodeId> open;
    for (NodeId i = 0; i < tree.size(); ++i) {
        while (!open.empty() && i >= tree.node(open.back()).subtree_end) open.pop_back();
        const Node& n = tree.node(i);
        // The stack holds just the ancestors of node i at this point, so its size is the depth: a
        // child of the root is indented by two spaces, a grandchild by four.
        out.append(open.size() * 2, ' ');
        out += kind_name(n.kind);
        if (n.field != Field::none) fmt::format_to(std::back_inserter(out), "[{}]", field_name(n.field));
        fmt::format_to(std::back_inserter(out), " {}..{}", n.start, n.end);
        if (Tree::is_leaf_kind(n.kind)) {
            out += ' ';
            append_quoted(out, tree.source(i));
        }
        out += '\n';
        if (!Tree::is_leaf_kind(n.kind)) open.push_back(i);
    }
    return out;
}

// Writes the subtree at from as one nested expression: a paragraph holding only the text hi
// becomes (paragraph "hi"). Text leaves appear as a bare quoted string, other leaves with their
// kind in front.
std::string dump_compact(const Tree& tree, NodeId from) {
    std::string out;
    std::vector<NodeId> open;
    const NodeId stop = tree.node(from).subtree_end;
    for (NodeId i = from; i < stop; ++i) {
        while (!open.empty() && i >= tree.node(open.back()).subtree_end) {
            out += ')';
            open.pop_back();
        }
        const Node& n = tree.node(i);
        // Comes after the closing loop, so a skipped node still closes the parentheses that end
        // before it.
        if (n.kind == Kind::whitespace || n.kind == Kind::newline) continue;
        // Testing i first matters: at from the output is still empty, and back() on an empty
        // string is undefined.
        if (i != from && out.back() != '(') out += ' ';
        if (Tree::is_leaf_kind(n.kind)) {
            if (n.kind != Kind::text) {
                out += kind_name(n.kind);
                if (n.field != Field::none) fmt::format_to(std::back_inserter(out), "[{}]", field_name(n.field));
                out += ':';
            }
            append_quoted(out, tree.source(i));
        } else {
            out += '(';
            out += kind_name(n.kind);
            if (n.field != Field::none) fmt::format_to(std::back_inserter(out), "[{}]", field_name(n.field));
            open.push_back(i);
        }
    }
    while (!open.empty()) {
        out += ')';
        open.pop_back();
    }
    return out;
}

}  // namespace org_syntax
