/*
 * Remembers the byte ranges of paired openers and closers and moves them along with each edit, so
 * that later lookups match the current text.
 */
#include "base/input/auto_close.hpp"

#include <cstdint>

namespace input {

bool AutoClosedPairs::contains(std::size_t os, std::size_t oe, std::size_t cs, std::size_t ce) const {
    for (const auto& p : pairs_)
        if (p.open.start == os && p.open.end == oe && p.close.start == cs && p.close.end == ce) return true;
    return false;
}

// The cursor may already be into bytes inside the closer, so the start is compared after adding
// that distance.
bool AutoClosedPairs::contains_closer(std::size_t cursor, std::size_t into, std::size_t len) const {
    for (const auto& p : pairs_)
        if (p.close.start + into == cursor && p.close.len() == len) return true;
    return false;
}

namespace {

// Saturates at zero and SIZE_MAX instead of wrapping around.
std::size_t shift(std::size_t offset, long long delta) {
    if (delta < 0) {
        auto d = static_cast<std::size_t>(-delta);
        return offset > d ? offset - d : 0;
    }
    auto d = static_cast<std::size_t>(delta);
    return offset > SIZE_MAX - d ? SIZE_MAX : offset + d;
}

}  // namespace

void AutoClosedPairs::adjust(ByteRange range, std::size_t new_len) {
    // Replacing bytes 3 to 5 with six bytes gives a delta of 4, so an opener at 10 moves to 14.
    long long delta = static_cast<long long>(new_len) - static_cast<long long>(range.len());
    std::vector<AutoClosedPair> kept;
    kept.reserve(pairs_.size());
    for (AutoClosedPair p : pairs_) {
        if (range.end <= p.open.start) {
            p.open = {shift(p.open.start, delta), shift(p.open.end, delta)};
            p.close = {shift(p.close.start, delta), shift(p.close.end, delta)};
        } else if (range.start >= p.open.end && range.end <= p.close.start) {
            // Edits touching the inner edges count as inside: with an opener at 4 to 5 and a
            // closer at 5 to 6, typing one byte at 5 moves the closer to 6 to 7.
            p.close = {shift(p.close.start, delta), shift(p.close.end, delta)};
        } else if (range.start >= p.close.end) {
            // after the pair: unchanged
        } else {
            // The edit reached into the opener or closer itself, so the pair is dropped.
            continue;
        }
        kept.push_back(p);
    }
    pairs_ = std::move(kept);
}

}  // namespace input
