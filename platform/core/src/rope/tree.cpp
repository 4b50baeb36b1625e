/*
 * Builds, joins, cuts and edits balanced trees whose text sits in the leaves and whose inner nodes
 * carry the summed summaries of their children. Existing nodes are left as they are: an operation
 * makes new nodes along the path it touches and shares the subtrees beside it. prefix and suffix
 * cut at a byte offset and hand the pieces to concat, which restores node sizes through
 * merge_leaves and merge_nodes. edit_in_leaf is the short way for a small change that stays within
 * one leaf. A null pointer stands for the empty tree.
 */
#include "rope/node.hpp"

#include "rope/utf8.hpp"

#include <algorithm>

namespace platform::rope_detail {

namespace {

// Tests only the minimum a node must reach to sit below a parent; a root may be smaller. The
// maximum is kept by the functions that make nodes.
bool is_ok_child(const Node& node) {
    return node.is_leaf() ? node.text.size() >= min_leaf : node.children.size() >= min_children;
}

// Null, the single child itself, or an internal node over the children.
NodePtr from_children(std::span<const NodePtr> children) {
    if (children.empty()) return nullptr;
    if (children.size() == 1) return children.front();
    return make_internal({children.begin(), children.end()});
}

NodePtr merge_leaves(const NodePtr& a, const NodePtr& b) {
    std::string text = a->text + b->text;
    if (text.size() <= max_leaf) return make_leaf(std::move(text));
    // concat comes here only when at least one leaf is below min_leaf, so halving the joined text
    // gives two leaves of nearly equal size.
    std::size_t cut = cut_point(text, text.size() / 2);
    return make_internal({make_leaf(text.substr(0, cut)), make_leaf(text.substr(cut))});
}

// One node over both lists of equal-height children, or two under a new parent
// when they do not fit in one.
NodePtr merge_nodes(std::span<const NodePtr> first, std::span<const NodePtr> second) {
    std::vector<NodePtr> all;
    all.reserve(first.size() + second.size());
    all.insert(all.end(), first.begin(), first.end());
    all.insert(all.end(), second.begin(), second.end());
    if (all.size() <= max_children) return make_internal(std::move(all));
    // With an odd count the right node gets the extra child: 11 children split into 5 and 6.
    std::size_t half = all.size() / 2;
    // The right half is copied out before resize drops it from the list.
    std::vector<NodePtr> right(all.begin() + static_cast<std::ptrdiff_t>(half), all.end());
    all.resize(half);
    return make_internal({make_internal(std::move(all)), make_internal(std::move(right))});
}

}  // namespace

std::size_t cut_point(std::string_view text, std::size_t target) {
    // A target at or past the end gives text.size(), and the loop and test below then leave it
    // alone.
    std::size_t pos = std::min(target, text.size());
    while (pos > 0 && pos < text.size() && is_continuation(text[pos])) --pos;
    // Keeps a CR LF pair in one piece: for "ab\r\ncd" and target 3 the cut moves back to 2.
    // Requiring pos > 1 stops this step from returning 0, which would make build take nothing and
    // loop forever.
    if (pos > 1 && pos < text.size() && text[pos - 1] == '\r' && text[pos] == '\n') --pos;
    return pos;
}

NodePtr make_leaf(std::string text) {
    auto node = std::make_shared<Node>();
    // The summary has to be taken before the text is moved away.
    node->summary = TextSummary::of(text);
    node->text = std::move(text);
    return node;
}

NodePtr make_internal(std::vector<NodePtr> children) {
    auto node = std::make_shared<Node>();
    for (const auto& child : children) node->summary += child->summary;
    // Needs at least one child, and children of equal height, since only the first is asked.
    node->height = children.front()->height + 1;
    node->children = std::move(children);
    return node;
}

NodePtr build(std::string_view text) {
    if (text.empty()) return nullptr;
    // Leaves of at most max_leaf bytes; when more than one, each of at least about
    // max_leaf / 2, so all are legal non-root leaves.
    std::vector<NodePtr> level;
    while (!text.empty()) {
        std::size_t take = text.size();
        if (take > max_leaf) {
            // Halving the last stretch avoids a tiny final leaf: max_leaf + 1 bytes would
            // otherwise leave 1 byte over. The margin of 8 leaves room for the cut moving back up
            // to 3 bytes: from 2 * max_leaf - 8 bytes the first half is at least max_leaf - 7 and
            // the rest at most max_leaf - 1.
            std::size_t target = take > 2 * max_leaf - 8 ? max_leaf : take / 2;
            take = cut_point(text, target);
        }
        level.push_back(make_leaf(std::string(text.substr(0, take))));
        text.remove_prefix(take);
    }
    // Group evenly so every parent gets between max_children / 2 and max_children.
    while (level.size() > 1) {
        std::size_t groups = (level.size() + max_children - 1) / max_children;
        std::vector<NodePtr> parents;
        parents.reserve(groups);
        std::size_t at = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            // Dividing what is left by the groups left spreads the remainder: ten nodes over three
            // groups give 3, 3 and 4.
            std::size_t count = (level.size() - at) / (groups - g);
            std::vector<NodePtr> children(level.begin() + static_cast<std::ptrdiff_t>(at),
                                          level.begin() + static_cast<std::ptrdiff_t>(at + count));
            parents.push_back(make_internal(std::move(children)));
            at += count;
        }
        // The whole level rises together, so all leaves stay at the same depth.
        level = std::move(parents);
    }
    return level.front();
}

// Joins trees of any heights. The result is one or two levels above the taller
// input at most; when its height equals that of an input that was a legal
// non-root node, it is legal too, which keeps the shape rules under repeated use.
NodePtr concat(NodePtr a, NodePtr b) {
    if (!a) return b;
    if (!b) return a;
    std::size_t ha = a->height, hb = b->height;
    // The shorter tree goes in at the left edge of the taller one, so only nodes along that edge
    // are rebuilt.
    if (ha < hb) {
        const auto& kids = b->children;
        if (ha + 1 == hb && is_ok_child(*a)) return merge_nodes({&a, 1}, kids);
        // Either a is too small to be a child here or it belongs further down, so it is joined
        // with the first child. The result is as tall as that child or one level taller.
        NodePtr joined = concat(a, kids.front());
        std::span<const NodePtr> rest(kids.begin() + 1, kids.end());
        if (joined->height + 1 == hb) return merge_nodes({&joined, 1}, rest);
        // joined has grown to the height of b, so its children are level with rest and are spliced
        // in, leaving joined itself out.
        return merge_nodes(joined->children, rest);
    }
    // The mirror image: b goes in at the right edge, and rest comes first to keep the text in
    // order.
    if (ha > hb) {
        const auto& kids = a->children;
        if (hb + 1 == ha && is_ok_child(*b)) return merge_nodes(kids, {&b, 1});
        NodePtr joined = concat(kids.back(), b);
        std::span<const NodePtr> rest(kids.begin(), kids.end() - 1);
        if (joined->height + 1 == ha) return merge_nodes(rest, {&joined, 1});
        return merge_nodes(rest, joined->children);
    }
    if (is_ok_child(*a) && is_ok_child(*b)) return make_internal({a, b});
    if (ha == 0) return merge_leaves(a, b);
    // At least one node has too few children to stand below a parent, so both are dissolved and
    // their children pooled.
    return merge_nodes(a->children, b->children);
}

NodePtr prefix(const NodePtr& node, std::size_t offset) {
    if (!node || offset == 0) return nullptr;
    if (offset >= node->summary.bytes) return node;
    // The offset is used as given, without cut_point, so it has to be a character boundary
    // already.
    if (node->is_leaf()) return make_leaf(node->text.substr(0, offset));
    const auto& kids = node->children;
    std::size_t acc = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        std::size_t bytes = kids[i]->summary.bytes;
        // With children of 10 and 20 bytes, offset 10 skips the first and reaches the second with
        // 0 left; that prefix is null, and concat returns the first child alone.
        if (offset < acc + bytes) {
            return concat(from_children({kids.data(), i}), prefix(kids[i], offset - acc));
        }
        acc += bytes;
    }
    return node;
}

NodePtr suffix(const NodePtr& node, std::size_t offset) {
    if (!node || offset >= node->summary.bytes) return nullptr;
    if (offset == 0) return node;
    if (node->is_leaf()) return make_leaf(node->text.substr(offset));
    const auto& kids = node->children;
    std::size_t acc = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        std::size_t bytes = kids[i]->summary.bytes;
        // A cut exactly between two children lands at offset 0 of the later one, which is then
        // reused whole.
        if (offset < acc + bytes) {
            std::span<const NodePtr> rest(kids.begin() + static_cast<std::ptrdiff_t>(i) + 1, kids.end());
            return concat(suffix(kids[i], offset - acc), from_children(rest));
        }
        acc += bytes;
    }
    return nullptr;
}

namespace {

bool edit_node(const Node& node, bool is_root, std::size_t start, std::size_t end,
               std::string_view text, NodePtr& result) {
    if (node.is_leaf()) {
        std::size_t size = node.text.size() - (end - start) + text.size();
        // A leaf that would need splitting or merging is refused, because this path never changes
        // the number of children. Only a root leaf may fall below min_leaf.
        if (size > max_leaf || (!is_root && size < min_leaf)) return false;
        if (size == 0) {
            result = nullptr;
            return true;
        }
        std::string edited;
        edited.reserve(size);
        edited.append(node.text, 0, start).append(text).append(node.text, end);
        result = make_leaf(std::move(edited));
        return true;
    }
    // The child holding the end of the range; an insertion at a boundary goes to
    // the end of the earlier child.
    std::size_t acc = 0;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const Node& child = *node.children[i];
        if (end <= acc + child.summary.bytes) {
            // The range starts in an earlier child: with children of 10 and 20 bytes, 8 to 12 is
            // refused here.
            if (start < acc) return false;
            NodePtr edited;
            if (!edit_node(child, false, start - acc, end - acc, text, edited)) return false;
            // Copies only the child pointers; the siblings are shared, and make_internal sums the
            // summaries anew at each level on the way up.
            std::vector<NodePtr> kids = node.children;
            kids[i] = std::move(edited);
            result = make_internal(std::move(kids));
            return true;
        }
        acc += child.summary.bytes;
    }
    return false;
}

}  // namespace

// Needs start <= end. On false, result is untouched; on true it may be null, which means the edit
// removed the whole text.
bool edit_in_leaf(const Node& root, std::size_t start, std::size_t end, std::string_view text,
                  NodePtr& result) {
    return edit_node(root, true, start, end, text, result);
}

}  // namespace platform::rope_detail
