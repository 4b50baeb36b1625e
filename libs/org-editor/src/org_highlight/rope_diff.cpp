/*
 * Counts the bytes two ropes have in common at their start and at their end, which bounds the part
 * that differs. Both searches skip what the ropes' trees share, then compare chunk by chunk. The
 * counts are bytes and may fall inside a multi-byte character.
 */
#include "rope_diff.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace org_highlight {

namespace {

// Both views must have the same length, as only `a.size()` is used. Equal pointers mean shared
// storage and need no comparison.
bool same_bytes(std::string_view a, std::string_view b) {
    return a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::size_t common_prefix(const platform::Rope& a, const platform::Rope& b) {
    const std::size_t limit = std::min(a.len(), b.len());
    // What the trees share needs no reading.
    std::size_t pos = std::min(a.shared_prefix(b), limit);
    if (pos == limit) return limit;
    auto ca = a.chunk_cursor(pos);
    auto cb = b.chunk_cursor(pos);
    while (pos < limit) {
        const std::string_view sa = ca.chunk().substr(pos - ca.start());
        const std::string_view sb = cb.chunk().substr(pos - cb.start());
        // Chunks may break at different places, so each step compares only what both still hold.
        // For "abc|def" and "ab|cdxx" the steps are 2 and 1 bytes, then "def" against "dxx"
        // differs after one more, giving 4.
        const std::size_t n = std::min({sa.size(), sb.size(), limit - pos});
        if (!same_bytes(sa.substr(0, n), sb.substr(0, n))) {
            return pos + static_cast<std::size_t>(std::mismatch(sa.begin(), sa.begin() + n, sb.begin()).first -
                                                  sa.begin());
        }
        pos += n;
        if (pos == ca.end() && !ca.next()) break;
        if (pos == cb.end() && !cb.next()) break;
    }
    return std::min(pos, limit);
}

// `limit` lets a caller keep the suffix clear of a prefix already counted: "aa" and "aaa" share 2
// bytes at either end, which would overlap.
std::size_t common_suffix(const platform::Rope& a, const platform::Rope& b, std::size_t limit) {
    limit = std::min({limit, a.len(), b.len()});
    std::size_t k = std::min(a.shared_suffix(b), limit);  // bytes matched from the ends
    if (k == limit) return limit;
    // Points at the last unmatched byte; `k` is below both lengths here, so the subtraction cannot
    // wrap.
    auto ca = a.chunk_cursor(a.len() - k - 1);
    auto cb = b.chunk_cursor(b.len() - k - 1);
    while (k < limit) {
        const std::size_t ea = a.len() - k;
        const std::size_t eb = b.len() - k;
        // Cuts off the tail already matched, leaving the chunk's bytes before it.
        const std::string_view sa = ca.chunk().substr(0, ea - ca.start());
        const std::string_view sb = cb.chunk().substr(0, eb - cb.start());
        const std::size_t n = std::min({sa.size(), sb.size(), limit - k});
        const std::string_view ta = sa.substr(sa.size() - n);
        const std::string_view tb = sb.substr(sb.size() - n);
        if (!same_bytes(ta, tb)) {
            // Reverse iterators count the equal bytes from the end backwards.
            return k + static_cast<std::size_t>(std::mismatch(ta.rbegin(), ta.rend(), tb.rbegin()).first -
                                                ta.rbegin());
        }
        k += n;
        if (a.len() - k == ca.start() && !ca.prev()) break;
        if (b.len() - k == cb.start() && !cb.prev()) break;
    }
    return std::min(k, limit);
}

}  // namespace org_highlight
