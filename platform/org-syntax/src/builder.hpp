#pragma once
// Appends nodes in document order. Leaves always start where the previous leaf
// ended, so the tree is lossless by construction: a leaf is given only its end.

#include <vector>

#include "org_syntax/tree.hpp"

namespace org_syntax::detail {

class Builder {
public:
    explicit Builder(NodeTable& nodes) : nodes_(nodes) {}

    std::uint32_t pos() const { return pos_; }

    NodeId open(Kind kind, Field field = Field::none, std::uint32_t data = 0, std::uint16_t flags = 0) {
        Node n;
        n.kind = kind;
        n.field = field;
        n.data = data;
        n.flags = flags;
        n.start = pos_;
        n.end = pos_;
        n.parent = stack_.empty() ? no_node : stack_.back();
        const NodeId id = static_cast<NodeId>(nodes_.size());
        nodes_.push_back(n);
        stack_.push_back(id);
        return id;
    }

    void close() {
        if (stack_.empty()) return;
        const NodeId id = stack_.back();
        stack_.pop_back();
        nodes_[id].end = pos_;
        nodes_[id].subtree_end = static_cast<NodeId>(nodes_.size());
    }

    // A leaf from the current position to `end`; nothing when end is not past it.
    void leaf(Kind kind, std::uint32_t end, Field field = Field::none, std::uint32_t data = 0,
              std::uint16_t flags = 0) {
        if (end <= pos_) return;
        Node n;
        n.kind = kind;
        n.field = field;
        n.data = data;
        n.flags = flags;
        n.start = pos_;
        n.end = end;
        n.parent = stack_.empty() ? no_node : stack_.back();
        const NodeId id = static_cast<NodeId>(nodes_.size());
        n.subtree_end = id + 1;
        nodes_.push_back(n);
        pos_ = end;
    }

    NodeId current() const { return stack_.empty() ? no_node : stack_.back(); }
    Node& node(NodeId id) { return nodes_[id]; }
    std::size_t depth() const { return stack_.size(); }

private:
    NodeTable& nodes_;
    std::vector<NodeId> stack_;
    std::uint32_t pos_ = 0;
};

}  // namespace org_syntax::detail
