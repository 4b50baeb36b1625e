#pragma once
// The pairs a code editor closed by itself, moved along with every edit so that
// skip-over and pair deletion can prefer them.

#include <cstddef>
#include <vector>

#include "base/input/rope_ext.hpp"

namespace input {

struct AutoClosedPair {
    ByteRange open;
    ByteRange close;
    bool operator==(const AutoClosedPair&) const = default;
};

class AutoClosedPairs {
public:
    AutoClosedPairs() = default;
    explicit AutoClosedPairs(std::vector<AutoClosedPair> pairs) : pairs_(std::move(pairs)) {}

    const std::vector<AutoClosedPair>& all() const { return pairs_; }
    bool empty() const { return pairs_.empty(); }
    void track(std::size_t open_start, std::size_t open_end, std::size_t close_start, std::size_t close_end) {
        pairs_.push_back({{open_start, open_end}, {close_start, close_end}});
    }
    bool contains(std::size_t open_start, std::size_t open_end, std::size_t close_start,
                  std::size_t close_end) const;
    // A pair whose closer starts `into_closer` bytes before the cursor and has the given length.
    bool contains_closer(std::size_t cursor, std::size_t into_closer, std::size_t closer_len) const;
    // Moves the pairs through the replacement of `range` by `new_len` bytes; a
    // pair whose opener or closer the edit touches is dropped.
    void adjust(ByteRange range, std::size_t new_len);

    bool operator==(const AutoClosedPairs&) const = default;

private:
    std::vector<AutoClosedPair> pairs_;
};

}  // namespace input
