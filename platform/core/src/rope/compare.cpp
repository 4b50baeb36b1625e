/*
 * Compares ropes by content and measures how much of two ropes is held by the same nodes at either
 * end. Equality walks both texts chunk by chunk, since equal texts may be cut into leaves
 * differently. The shared counts compare node addresses and not text, so they are lower bounds:
 * equal bytes held by separate nodes are not counted.
 */
#include "platform/rope.hpp"

#include "rope/node.hpp"

#include <algorithm>

namespace platform {

bool Rope::operator==(const Rope& other) const {
    if (root_ == other.root_) return true;
    // Besides rejecting early, this ensures equal byte lengths, which the loop relies on when it
    // stops at the end of either rope.
    if (summary() != other.summary()) return false;
    if (empty()) return true;
    ChunkCursor a = chunk_cursor(0), b = other.chunk_cursor(0);
    std::size_t ia = 0, ib = 0;  // positions within the current chunks
    for (;;) {
        std::string_view ca = a.chunk().substr(ia), cb = b.chunk().substr(ib);
        // With chunks of 5 and 3 bytes, 3 are compared; b then moves on while a continues at its
        // byte 3.
        std::size_t n = std::min(ca.size(), cb.size());
        if (ca.substr(0, n) != cb.substr(0, n)) return false;
        ia += n;
        ib += n;
        if (ia == a.chunk().size()) {
            if (!a.next()) return true;  // equal lengths: b ends here too
            ia = 0;
        }
        if (ib == b.chunk().size()) {
            if (!b.next()) return true;
            ib = 0;
        }
    }
}

bool Rope::operator==(std::string_view text) const {
    if (text.size() != len()) return false;
    if (text.empty()) return true;
    ChunkCursor cursor = chunk_cursor(0);
    do {
        std::string_view chunk = cursor.chunk();
        if (text.substr(cursor.start(), chunk.size()) != chunk) return false;
    } while (cursor.next());
    return true;
}

namespace {

using rope_detail::Node;

// Bytes from the start (`from_end`: the end) of two subtrees that begin (end)
// at the same offset, held by nodes both share.
std::size_t shared_bytes(const Node* a, const Node* b, bool from_end) {
    std::size_t total = 0;
    for (;;) {
        if (a == b) return total + a->summary.bytes;
        if (a->is_leaf() || b->is_leaf()) return total;
        // A taller side descends first: its outermost child begins (ends) there too.
        if (a->height != b->height) {
            const Node*& taller = a->height > b->height ? a : b;
            taller = from_end ? taller->children.back().get() : taller->children.front().get();
            continue;
        }
        const auto& ka = a->children;
        const auto& kb = b->children;
        const std::size_t n = std::min(ka.size(), kb.size());
        std::size_t i = 0;
        auto at = [from_end](const auto& kids, std::size_t k) { return kids[from_end ? kids.size() - 1 - k : k].get(); };
        while (i < n && at(ka, i) == at(kb, i)) total += at(ka, i++)->summary.bytes;
        if (i == n) return total;
        // Everything before child i is shared, so both children still begin (end) at the same
        // offset, as the next round requires.
        a = at(ka, i);
        b = at(kb, i);
    }
}

}  // namespace

std::size_t Rope::shared_prefix(const Rope& other) const {
    if (!root_ || !other.root_) return 0;
    return shared_bytes(root_.get(), other.root_.get(), false);
}

// Two ropes with the same root report their full length from both ends, so prefix and suffix can
// overlap.
std::size_t Rope::shared_suffix(const Rope& other) const {
    if (!root_ || !other.root_) return 0;
    return shared_bytes(root_.get(), other.root_.get(), true);
}

}  // namespace platform
