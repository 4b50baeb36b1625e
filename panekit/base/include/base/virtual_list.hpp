#pragma once
// The arithmetic of a virtual list: running offsets of known item sizes, the
// index range a frame builds, scroll-to-item and keeping the offset inside
// the content. Offsets are 0 at the start and negative when scrolled.

#include "platform/geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace virtual_list {

using platform::Size;

enum class Axis : std::uint8_t { Vertical, Horizontal };

// Centre puts the item in the middle of the view; any other strategy scrolls
// the least distance that brings it fully into view.
enum class ScrollStrategy : std::uint8_t { Top, Center, Bottom, Nearest };

struct ItemSizeLayout {
    std::vector<float> sizes;    // main-axis size plus the gap (none after the last)
    std::vector<float> origins;  // sum of the sizes before each item
    std::shared_ptr<const std::vector<Size>> item_sizes;
    float content_length = 0;  // sum of sizes

    // Main-axis end of item i.
    float end(std::size_t i) const { return origins[i] + sizes[i]; }
};

ItemSizeLayout compute_layout(std::shared_ptr<const std::vector<Size>> item_sizes, Axis axis, float gap);

// Whether `layout` must be rebuilt for `item_sizes` (a different list that
// differs in length or in any size; an equal replacement keeps the layout).
bool needs_rebuild(const ItemSizeLayout* layout, const std::shared_ptr<const std::vector<Size>>& item_sizes);

struct IndexRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const IndexRange&) const = default;
};

// The items to build for main-axis offset `offset` (≤ 0), view length
// `viewport`, start padding `padding_start`: from the first item that ends
// past the view's start to one item beyond the one that crosses its far edge.
IndexRange visible_range(const ItemSizeLayout& layout, float offset, float viewport, float padding_start);

// The offset after the content shrank so that its end lies above the view.
float shrink_offset(float offset, float viewport, float content_length);

// Clamp into [viewport − content, 0] (0 when the content is smaller).
float clamp_offset(float offset, float viewport, float content_length);

// The offset that brings the item at [item_start, item_start + item_length)
// (relative to the content start) into a view of `view_length`.
float scroll_to_item_offset(float offset, float view_length, float item_start, float item_length,
                            ScrollStrategy strategy);

struct ScrollRequest {
    std::size_t index = 0;
    std::size_t index_offset = 0;
    ScrollStrategy strategy = ScrollStrategy::Top;
};

// Applies a deferred request to `offset`; an index past the end leaves it.
float apply_scroll_request(const ItemSizeLayout& layout, const ScrollRequest& request, float offset,
                           float view_length);

}  // namespace virtual_list
