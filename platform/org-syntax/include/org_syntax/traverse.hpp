#pragma once
// Walking the tree in document order with enter/leave events for elements and
// objects and leaf events for content leaves. Syntax-only leaves (markers,
// whitespace, newlines, names) are not reported. A headline's title and an
// item's tag are not part of the walk: readers walk them explicitly with
// walk_children (headline_title, item_tag). No recursion: any depth is safe.
//
// Leaf events: text, line_break, entity, export_snippet, latex_fragment,
// timestamp, statistics_cookie, macro, inline_call, inline_src_block, and the
// elements horizontal_rule, latex_environment and clock, which are reported as
// one leaf each.

#include "org_syntax/tree.hpp"

namespace org_syntax {

enum class Walk { into, skip };  // skip: leave the content out, and no leave event

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual Walk enter(const Tree& tree, NodeId node) { (void)tree; (void)node; return Walk::into; }
    virtual void leave(const Tree& tree, NodeId node) { (void)tree; (void)node; }
    virtual void leaf(const Tree& tree, NodeId node) { (void)tree; (void)node; }
};

// The whole document (enter/leave for the document node included).
void walk(const Tree& tree, Visitor& visitor);
// One node with its events.
void walk(const Tree& tree, NodeId node, Visitor& visitor);
// The content of a node, without events for the node itself.
void walk_children(const Tree& tree, NodeId node, Visitor& visitor);

// How the walk treats a node: reported with enter/leave, as one leaf event,
// walked through without events, or left out.
enum class WalkRole { element, leaf, transparent, hidden };
WalkRole walk_role(Kind kind);
inline WalkRole walk_role(const Tree& tree, NodeId node) { return walk_role(tree.kind(node)); }

}  // namespace org_syntax
