/*
 * Implements the rope's queries and edits on top of the tree operations. Position queries descend
 * from the root, add up the metrics of the children they skip, and finish by scanning a single
 * leaf. Slices and edits first clip their range to character boundaries. Nodes are not changed in
 * place: an edit makes a tree that can share nodes with the old one and then replaces root_.
 */
#include "platform/rope.hpp"

#include "rope/node.hpp"
#include "rope/utf8.hpp"

#include <algorithm>

namespace platform {

using rope_detail::is_continuation;
using rope_detail::Node;
using rope_detail::NodePtr;

namespace {

// The leaf holding the byte at `offset` (the last leaf at the end) and the
// metrics of everything before that leaf.
struct LeafHit {
    const Node* leaf = nullptr;
    std::size_t local = 0;  // offset within the leaf
    TextSummary before;
};

LeafHit find_offset(const Node* node, std::size_t offset) {
    LeafHit hit;
    while (!node->is_leaf()) {
        const auto& kids = node->children;
        std::size_t i = 0;
        // An offset on the border between two children goes to the right one; the last child takes
        // whatever remains.
        for (; i + 1 < kids.size(); ++i) {
            const TextSummary& s = kids[i]->summary;
            if (offset < s.bytes) break;
            offset -= s.bytes;
            hit.before += s;
        }
        node = kids[i].get();
    }
    hit.leaf = node;
    hit.local = std::min(offset, node->text.size());
    return hit;
}

// Descends to the leaf where the metric `field` reaches `target`: the first child
// whose count exceeds what is left (or, with `inclusive`, reaches it).
LeafHit find_metric(const Node* node, std::size_t TextSummary::*field, std::size_t& target,
                    bool inclusive) {
    LeafHit hit;
    while (!node->is_leaf()) {
        const auto& kids = node->children;
        std::size_t i = 0;
        for (; i + 1 < kids.size(); ++i) {
            const TextSummary& s = kids[i]->summary;
            std::size_t count = s.*field;
            // Line feeds use the inclusive test because the leaf holding the target-th one is
            // wanted: with counts 2 and 3, target 2 stays in the first child. Characters and
            // UTF-16 units are zero-based indexes, so there target 2 goes to the second child.
            // What is left in target is relative to the leaf found.
            if (inclusive ? target <= count : target < count) break;
            target -= count;
            hit.before += s;
        }
        node = kids[i].get();
    }
    hit.leaf = node;
    return hit;
}

// Positions 0 and text.size() are returned as they are, without reading a byte.
std::size_t floor_boundary(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && is_continuation(text[at])) --at;
    return at;
}

std::size_t ceil_boundary(std::string_view text, std::size_t at) {
    while (at < text.size() && is_continuation(text[at])) ++at;
    return at;
}

}  // namespace

Rope::Rope(std::string_view text) {
    // The view from valid_utf8 may point into storage, which therefore has to outlive the build
    // call.
    std::string storage;
    root_ = rope_detail::build(rope_detail::valid_utf8(text, storage));
}

std::size_t Rope::len() const { return root_ ? root_->summary.bytes : 0; }
std::size_t Rope::line_feeds() const { return root_ ? root_->summary.line_feeds : 0; }
std::size_t Rope::utf16_len() const { return root_ ? root_->summary.utf16 : 0; }
std::size_t Rope::char_count() const { return root_ ? root_->summary.chars : 0; }
TextSummary Rope::summary() const { return root_ ? root_->summary : TextSummary{}; }

TextSummary Rope::prefix_summary(std::size_t offset) const {
    if (!root_) return {};
    if (offset >= len()) return root_->summary;
    LeafHit hit = find_offset(root_.get(), offset);
    std::string_view text = hit.leaf->text;
    // An offset inside a character counts only what precedes that character.
    hit.before += TextSummary::of(text.substr(0, floor_boundary(text, hit.local)));
    return hit.before;
}

std::string Rope::to_string() const { return slice_string(0, len()); }

std::string Rope::slice_string(std::size_t start, std::size_t end) const {
    if (end <= start) return {};
    start = clip_offset(start, Bias::Left);
    end = clip_offset(end, Bias::Right);
    std::string out;
    if (start == end) return out;
    out.reserve(end - start);
    ChunkCursor cursor = chunk_cursor(start);
    do {
        std::string_view chunk = cursor.chunk();
        // For leaves of 300 and 400 bytes and the range 290 to 310, the first round copies bytes
        // 290 to 300 and the second copies bytes 0 to 10 of the next leaf.
        std::size_t from = start > cursor.start() ? start - cursor.start() : 0;
        std::size_t to = std::min(chunk.size(), end - cursor.start());
        out.append(chunk.substr(from, to - from));
    } while (cursor.end() < end && cursor.next());
    return out;
}

Rope Rope::slice(std::size_t start, std::size_t end) const {
    Rope out;
    if (end <= start) return out;
    start = clip_offset(start, Bias::Left);
    end = clip_offset(end, Bias::Right);
    // The end is cut first, so that start still counts from the beginning of the text.
    out.root_ = rope_detail::suffix(rope_detail::prefix(root_, end), start);
    return out;
}

char Rope::byte_at(std::size_t offset) const {
    if (offset >= len()) return '\0';
    LeafHit hit = find_offset(root_.get(), offset);
    return hit.leaf->text[hit.local];
}

void Rope::replace(std::size_t start, std::size_t end, std::string_view text) {
    // An empty range inside a character touches none of it: insert before it.
    bool empty_range = end <= start;
    start = clip_offset(start, Bias::Left);
    // A range that cuts into characters grows to cover them whole. If a two-byte character fills
    // bytes 0 and 1, replacing 1 to 2 replaces 0 to 2, while an empty range at 1 inserts at 0.
    end = empty_range ? start : std::max(start, clip_offset(end, Bias::Right));
    std::string storage;
    text = rope_detail::valid_utf8(text, storage);
    if (start == end && text.empty()) return;

    // edit_in_leaf takes a node by reference, so an empty rope is handled before it.
    if (!root_) {
        root_ = rope_detail::build(text);
        return;
    }
    // Typing and small deletions stay inside one leaf: only its path is copied.
    NodePtr edited;
    if (text.size() <= rope_detail::max_leaf &&
        rope_detail::edit_in_leaf(*root_, start, end, text, edited)) {
        root_ = std::move(edited);
        return;
    }
    // Both cuts use offsets into the old text, so root_ must stay unchanged until head and tail
    // are taken.
    NodePtr head = rope_detail::prefix(root_, start);
    NodePtr tail = rope_detail::suffix(root_, end);
    root_ = rope_detail::concat(rope_detail::concat(std::move(head), rope_detail::build(text)),
                                std::move(tail));
}

bool Rope::is_char_boundary(std::size_t offset) const {
    std::size_t n = len();
    // The end of the text is a boundary; offsets beyond it are not.
    if (offset >= n) return offset == n;
    return !is_continuation(byte_at(offset));
}

std::size_t Rope::clip_offset(std::size_t offset, Bias bias) const {
    std::size_t n = len();
    if (offset >= n) return n;
    LeafHit hit = find_offset(root_.get(), offset);
    std::string_view text = hit.leaf->text;
    if (!is_continuation(text[hit.local])) return offset;
    // Leaves hold whole characters, so the boundary lies within this leaf.
    std::size_t local = bias == Bias::Left ? floor_boundary(text, hit.local) : ceil_boundary(text, hit.local);
    return hit.before.bytes + local;
}

std::size_t Rope::offset_to_line(std::size_t offset) const { return prefix_summary(offset).line_feeds; }

std::size_t Rope::line_to_offset(std::size_t line) const {
    if (line == 0 || !root_) return 0;
    if (line > line_feeds()) return len();
    std::size_t target = line;  // the line starts after the line-th line feed
    LeafHit hit = find_metric(root_.get(), &TextSummary::line_feeds, target, true);
    std::string_view text = hit.leaf->text;
    std::size_t pos = 0;
    for (;; ++pos) {
        if (text[pos] == '\n' && --target == 0) break;
    }
    return hit.before.bytes + pos + 1;
}

LineColumn Rope::offset_to_line_column(std::size_t offset) const {
    offset = clip_offset(offset, Bias::Left);
    std::size_t line = offset_to_line(offset);
    return {line, offset - line_to_offset(line)};
}

std::size_t Rope::line_column_to_offset(LineColumn position) const {
    if (position.line >= line_count()) return len();
    std::size_t start = line_to_offset(position.line);
    std::size_t content_end = position.line + 1 < line_count() ? line_to_offset(position.line + 1) - 1 : len();
    std::size_t column = std::min(position.column, content_end - start);
    return clip_offset(start + column, Bias::Left);
}

std::size_t Rope::offset_to_utf16(std::size_t offset) const { return prefix_summary(offset).utf16; }

std::size_t Rope::utf16_to_offset(std::size_t utf16) const {
    // Also covers the empty rope, whose null root must not reach the descent.
    if (utf16 >= utf16_len()) return len();
    std::size_t target = utf16;
    LeafHit hit = find_metric(root_.get(), &TextSummary::utf16, target, false);
    std::string_view text = hit.leaf->text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = rope_detail::sequence_length(text[pos]);
        std::size_t units = length == 4 ? 2 : 1;
        // For "a" followed by a four-byte character, unit 2 is the second half of the pair: "a"
        // uses one unit, the 1 left is below 2, and the result is byte 1.
        if (target < units) break;  // here, or inside this surrogate pair
        target -= units;
        pos += length;
    }
    return hit.before.bytes + pos;
}

std::size_t Rope::offset_to_char(std::size_t offset) const { return prefix_summary(offset).chars; }

std::size_t Rope::char_to_offset(std::size_t index) const {
    if (index >= char_count()) return len();
    std::size_t target = index;
    LeafHit hit = find_metric(root_.get(), &TextSummary::chars, target, false);
    std::string_view text = hit.leaf->text;
    std::size_t pos = 0;
    // The descent has already taken off the characters of earlier leaves, so target counts only
    // those to skip here.
    while (target > 0) {
        pos += rope_detail::sequence_length(text[pos]);
        --target;
    }
    return hit.before.bytes + pos;
}

Rope::Chunk Rope::chunk_at(std::size_t offset) const {
    if (!root_) return {};
    LeafHit hit = find_offset(root_.get(), std::min(offset, len()));
    // The second value is where the leaf starts, not the offset asked for.
    return {hit.leaf->text, hit.before.bytes};
}

}  // namespace platform
