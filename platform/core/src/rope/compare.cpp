#include "platform/rope.hpp"

#include "rope/node.hpp"

#include <algorithm>

namespace platform {

bool Rope::operator==(const Rope& other) const {
    if (root_ == other.root_) return true;
    if (summary() != other.summary()) return false;
    if (empty()) return true;
    ChunkCursor a = chunk_cursor(0), b = other.chunk_cursor(0);
    std::size_t ia = 0, ib = 0;  // positions within the current chunks
    for (;;) {
        std::string_view ca = a.chunk().substr(ia), cb = b.chunk().substr(ib);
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

}  // namespace platform
