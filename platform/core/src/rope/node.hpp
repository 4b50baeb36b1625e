#pragma once
// The rope's tree: immutable nodes shared between rope versions, and the few
// operations every edit is made of (build, concatenate, cut).
//
// Shape: every leaf is at the same depth. A leaf holds up to max_leaf bytes of
// whole characters, an internal node up to max_children children. Nodes other
// than the root hold at least min_leaf bytes or min_children children, which
// bounds the height by O(log n); the root may hold less. An internal node
// always has at least two children, and an empty rope has no root at all.

#include "platform/rope.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::rope_detail {

inline constexpr std::size_t max_leaf = 1024;
inline constexpr std::size_t min_leaf = 256;
inline constexpr std::size_t max_children = 16;
inline constexpr std::size_t min_children = 8;

struct Node;
using NodePtr = std::shared_ptr<const Node>;

struct Node {
    TextSummary summary;
    std::size_t height = 0;           // 0 for a leaf
    std::string text;                 // leaves only
    std::vector<NodePtr> children;    // internal nodes only

    bool is_leaf() const { return height == 0; }
};

struct Access {
    static const NodePtr& root(const Rope& rope) { return rope.root_; }
    static void set_root(Rope& rope, NodePtr root) { rope.root_ = std::move(root); }
};

NodePtr make_leaf(std::string text);
// Two to max_children children of equal height.
NodePtr make_internal(std::vector<NodePtr> children);

// A tree holding the valid UTF-8 text (null for the empty text).
NodePtr build(std::string_view text);
// The text of a followed by that of b; either may be null.
NodePtr concat(NodePtr a, NodePtr b);
// The first `offset` bytes, and everything from `offset` on (offset on a boundary).
NodePtr prefix(const NodePtr& node, std::size_t offset);
NodePtr suffix(const NodePtr& node, std::size_t offset);
// Replaces [start, end) inside one leaf when that leaf keeps a legal size,
// copying only the path to it; false when the edit needs the general route.
bool edit_in_leaf(const Node& root, std::size_t start, std::size_t end, std::string_view text,
                  NodePtr& result);

// Cut point near `target` in a leaf's text, moved back to a character start and
// off the middle of a CR LF pair.
std::size_t cut_point(std::string_view text, std::size_t target);

}  // namespace platform::rope_detail
