/*
 * Walks a rope leaf by leaf or character by character, in both directions. A chunk cursor keeps
 * the path of nodes and child indexes from the root to its leaf, so a step climbs only to the
 * nearest ancestor with another child on that side. A character cursor adds a byte position within
 * the current leaf.
 */
#include "platform/rope.hpp"

#include "rope/node.hpp"
#include "rope/utf8.hpp"

#include <algorithm>
#include <cstdlib>

namespace platform {

using rope_detail::is_continuation;
using rope_detail::Node;

Rope::ChunkCursor Rope::chunk_cursor(std::size_t offset) const {
    ChunkCursor cursor;
    // The path holds raw node pointers; keeping the root keeps those nodes alive if the rope is
    // edited meanwhile.
    cursor.root_ = root_;
    if (!root_) return cursor;
    offset = std::min(offset, len());
    const Node* node = root_.get();
    while (!node->is_leaf()) {
        const auto& kids = node->children;
        std::size_t i = 0;
        // The last child is taken untested, so the end offset lands in the last leaf. With
        // children of 300 and 400 bytes, offset 300 skips the first and becomes 0 in the second.
        for (; i + 1 < kids.size(); ++i) {
            std::size_t bytes = kids[i]->summary.bytes;
            if (offset < bytes) break;
            offset -= bytes;
            cursor.start_ += bytes;
        }
        if (cursor.depth_ == ChunkCursor::max_depth) std::abort();  // a broken tree, never a real text
        cursor.path_[cursor.depth_++] = {node, i};
        node = kids[i].get();
    }
    cursor.leaf_ = node;
    return cursor;
}

std::string_view Rope::ChunkCursor::chunk() const {
    return leaf_ ? std::string_view(leaf_->text) : std::string_view();
}

bool Rope::ChunkCursor::next() {
    // Climb to the lowest ancestor with a later child, then take leftmost children down.
    std::size_t level = depth_;
    while (level > 0 && path_[level - 1].index + 1 >= path_[level - 1].node->children.size()) --level;
    if (level == 0) return false;
    // Must run before leaf_ changes: the start advances by the size of the leaf being left,
    // whereas prev() subtracts the size of the leaf it enters.
    start_ += leaf_->text.size();
    Frame& frame = path_[level - 1];
    ++frame.index;
    const Node* node = frame.node->children[frame.index].get();
    for (std::size_t d = level; d < depth_; ++d) {
        path_[d] = {node, 0};
        node = node->children.front().get();
    }
    leaf_ = node;
    return true;
}

bool Rope::ChunkCursor::prev() {
    std::size_t level = depth_;
    while (level > 0 && path_[level - 1].index == 0) --level;
    if (level == 0) return false;
    Frame& frame = path_[level - 1];
    --frame.index;
    const Node* node = frame.node->children[frame.index].get();
    for (std::size_t d = level; d < depth_; ++d) {
        path_[d] = {node, node->children.size() - 1};
        node = node->children.back().get();
    }
    leaf_ = node;
    start_ -= leaf_->text.size();
    return true;
}

Rope::CharCursor Rope::char_cursor(std::size_t offset) const {
    CharCursor cursor;
    // Decoding must begin at the first byte of a character.
    offset = clip_offset(offset, Bias::Left);
    cursor.chunks_ = chunk_cursor(offset);
    cursor.local_ = offset - cursor.chunks_.start();
    return cursor;
}

std::optional<char32_t> Rope::CharCursor::next() {
    while (local_ == chunks_.chunk().size()) {
        if (!chunks_.next()) return std::nullopt;
        local_ = 0;
    }
    std::string_view text = chunks_.chunk();
    char32_t c = rope_detail::decode(text, local_);
    local_ += rope_detail::sequence_length(text[local_]);
    return c;
}

std::optional<char32_t> Rope::CharCursor::prev() {
    while (local_ == 0) {
        if (!chunks_.prev()) return std::nullopt;
        local_ = chunks_.chunk().size();
    }
    std::string_view text = chunks_.chunk();
    // Leaves hold whole characters, so the first byte is found without leaving this chunk.
    do {
        --local_;
    } while (local_ > 0 && is_continuation(text[local_]));
    return rope_detail::decode(text, local_);
}

}  // namespace platform
