/*
 * Checks a rope's tree against the shape rules and returns the first fault found as text, or an
 * empty string if there is none. Children are checked before their metrics are added up and
 * compared with those of the parent.
 */
#include "platform/rope.hpp"

#include "rope/node.hpp"
#include "rope/utf8.hpp"

#include <fmt/format.h>

namespace platform::rope_detail {

namespace {

std::string check_node(const Node& node, bool is_root) {
    if (node.is_leaf()) {
        std::string storage;
        // Validity is judged by address: this relies on valid_utf8 returning its input view when
        // nothing needs repair.
        if (valid_utf8(node.text, storage).data() != node.text.data()) return "leaf holds invalid UTF-8";
        if (node.text.empty()) return "empty leaf";
        if (node.text.size() > max_leaf) return fmt::format("leaf of {} bytes", node.text.size());
        if (!is_root && node.text.size() < min_leaf) return fmt::format("small leaf of {} bytes", node.text.size());
        if (!node.children.empty()) return "leaf with children";
        if (node.summary != TextSummary::of(node.text)) return "leaf metrics differ from its text";
        return {};
    }
    std::size_t n = node.children.size();
    // A root with 3 children passes, while any other node needs min_children.
    if (n < 2 || n > max_children || (!is_root && n < min_children)) {
        return fmt::format("node of height {} with {} children", node.height, n);
    }
    if (!node.text.empty()) return "internal node with text";
    TextSummary sum;
    for (const auto& child : node.children) {
        if (!child) return "null child";
        // Checked at each level, this puts all leaves at the same depth.
        if (child->height + 1 != node.height) return "children of unequal height";
        if (std::string fault = check_node(*child, false); !fault.empty()) return fault;
        sum += child->summary;
    }
    if (sum != node.summary) return "node metrics differ from its children's";
    return {};
}

}  // namespace

std::string check_invariants(const Rope& rope) {
    const NodePtr& root = Access::root(rope);
    if (!root) return {};
    return check_node(*root, true);
}

// An empty rope and a single leaf both give 0.
std::size_t height(const Rope& rope) {
    const NodePtr& root = Access::root(rope);
    return root ? root->height : 0;
}

}  // namespace platform::rope_detail
