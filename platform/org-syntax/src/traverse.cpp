/*
 * Walks a tree in preorder and reports to a Visitor, with a role per kind deciding which callback
 * a node gets, if any. Node ids are consecutive in preorder and subtree_end is one past the last
 * descendant, so skipping a subtree is a plain jump. Both public walks end in run, which keeps the
 * entered elements on a stack in order to call leave.
 */
#include "org_syntax/traverse.hpp"

#include <array>
#include <vector>

namespace org_syntax {

namespace {

// Depends on the order of the Kind enum: timestamp through text are leaves and kinds after text
// are hidden. An earlier kind not listed in the switch becomes an element.
constexpr WalkRole role_of(Kind k) {
    if (k >= Kind::timestamp) return k <= Kind::text ? WalkRole::leaf : WalkRole::hidden;
    switch (k) {
        case Kind::title:
        case Kind::item_tag:
        case Kind::tag_list:
        case Kind::checkbox: return WalkRole::hidden;
        case Kind::contents:
        case Kind::description: return WalkRole::transparent;
        case Kind::horizontal_rule:
        case Kind::latex_environment:
        case Kind::clock: return WalkRole::leaf;
        default: return WalkRole::element;
    }
}

// The walk asks once per node: a table instead of the comparisons above.
constexpr std::size_t kind_count = static_cast<std::size_t>(Kind::raw) + 1;
constexpr auto roles = [] {
    std::array<WalkRole, kind_count> table{};
    for (std::size_t k = 0; k < kind_count; ++k) table[k] = role_of(static_cast<Kind>(k));
    return table;
}();

}  // namespace

WalkRole walk_role(Kind kind) { return roles[static_cast<std::size_t>(kind)]; }

namespace {

void run(const Tree& tree, NodeId first, NodeId stop, Visitor& visitor) {
    std::vector<NodeId> open;
    NodeId i = first;
    while (i < stop) {
        // One step can end several elements: if nodes 3 and 5 both have subtree_end 7, reaching 7
        // leaves 5, then 3.
        while (!open.empty() && i >= tree.node(open.back()).subtree_end) {
            visitor.leave(tree, open.back());
            open.pop_back();
        }
        switch (roles[static_cast<std::size_t>(tree.kind(i))]) {
            case WalkRole::hidden: i = tree.node(i).subtree_end; break;
            case WalkRole::leaf:
                visitor.leaf(tree, i);
                i = tree.node(i).subtree_end;
                break;
            // Descends without a callback, so the children appear to belong to the enclosing
            // element.
            case WalkRole::transparent: ++i; break;
            case WalkRole::element:
                // A skipped element is never pushed, so it gets enter but no leave.
                if (visitor.enter(tree, i) == Walk::skip) {
                    i = tree.node(i).subtree_end;
                } else {
                    open.push_back(i);
                    ++i;
                }
                break;
        }
    }
    // Elements whose subtree reaches stop are still open here, since the loop ended before it
    // could leave them.
    while (!open.empty()) {
        visitor.leave(tree, open.back());
        open.pop_back();
    }
}

}  // namespace

void walk(const Tree& tree, Visitor& visitor) {
    if (tree.size() == 0) return;
    walk(tree, tree.root(), visitor);
}

void walk(const Tree& tree, NodeId node, Visitor& visitor) {
    if (node == no_node || node >= tree.size()) return;
    const WalkRole role = walk_role(tree, node);
    if (role == WalkRole::hidden || role == WalkRole::transparent) {
        // Asked for explicitly (a title, an item tag): walk what it holds.
        walk_children(tree, node, visitor);
        return;
    }
    run(tree, node, tree.node(node).subtree_end, visitor);
}

void walk_children(const Tree& tree, NodeId node, Visitor& visitor) {
    if (node == no_node || node >= tree.size()) return;
    run(tree, node + 1, tree.node(node).subtree_end, visitor);
}

}  // namespace org_syntax
