/*
 * Holds the arithmetic of the list, free of any window. Offsets are zero at the start and go
 * negative as the list scrolls, so an item appears at its origin plus the offset. compute_layout
 * produces the running origins and sizes that the range search and the scroll requests read.
 */
#include "base/virtual_list.hpp"

#include <algorithm>

namespace virtual_list {

ItemSizeLayout compute_layout(std::shared_ptr<const std::vector<Size>> item_sizes, Axis axis, float gap) {
    ItemSizeLayout layout;
    const std::vector<Size>& items = *item_sizes;
    layout.sizes.reserve(items.size());
    layout.origins.reserve(items.size());
    float origin = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        float main = axis == Axis::Vertical ? items[i].height : items[i].width;
        // Each size but the last includes the gap after it. Heights 10, 20 and 30 with gap 5 give
        // sizes 15, 25, 30, origins 0, 15, 40 and a length of 70.
        float size = main + (i + 1 < items.size() ? gap : 0.0f);
        layout.origins.push_back(origin);
        layout.sizes.push_back(size);
        origin += size;
    }
    layout.content_length = origin;
    layout.item_sizes = std::move(item_sizes);
    return layout;
}

bool needs_rebuild(const ItemSizeLayout* layout, const std::shared_ptr<const std::vector<Size>>& item_sizes) {
    if (!layout || !layout->item_sizes) return true;
    // The same vector needs no comparing; a different one with equal contents also keeps the
    // layout, at the cost of a full compare.
    if (layout->item_sizes == item_sizes) return false;
    return *layout->item_sizes != *item_sizes;
}

IndexRange visible_range(const ItemSizeLayout& layout, float offset, float viewport, float padding_start) {
    std::size_t count = layout.sizes.size();
    if (count == 0) return {};
    // Running ends are ascending, so both edges are found by halving.
    auto first_ending_after = [&](float edge) {
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (layout.end(mid) > edge)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    std::size_t f = first_ending_after(-(offset + padding_start));
    if (f == count) f = 0;
    std::size_t j = first_ending_after(viewport - offset);
    // Takes in one item beyond the one that crosses the far edge. Ten items of 20 with offset -50,
    // viewport 60 and no padding give f 2, j 5 and the range 2 to 7, end excluded.
    std::size_t e = j == count ? count : std::min(j + 2, count);
    return {std::min(f, e), e};
}

// The result is positive when the content is shorter than the viewport, so clamp_offset has to
// follow: viewport 100, content 50 and offset -10 give 50 here and 0 after the clamp.
float shrink_offset(float offset, float viewport, float content_length) {
    if (offset != 0 && offset < viewport - content_length) return viewport - content_length;
    return offset;
}

float clamp_offset(float offset, float viewport, float content_length) {
    // The min keeps low from rising above 0 for short content, as std::clamp requires.
    float low = std::min(viewport - content_length, 0.0f);
    return std::clamp(offset, low, 0.0f);
}

// For a view of 100 and an item of 20 at 200, Center gives -160, and the other path from offset 0
// gives -120. An item already in full view leaves the offset as it is.
float scroll_to_item_offset(float o, float L, float p, float q, ScrollStrategy strategy) {
    if (strategy == ScrollStrategy::Center) return L / 2 - p - q / 2;
    if (o + p < 0) return -p;                // start above the view: align the starts
    if (L < o + p + q) return L - (p + q);  // end below it: align the ends
    return o;
}

float apply_scroll_request(const ItemSizeLayout& layout, const ScrollRequest& request, float offset,
                           float view_length) {
    std::size_t k = request.index + request.index_offset;
    // A sum that wraps around comes out smaller than index; such a request, like one past the last
    // item, leaves the offset alone.
    if (k < request.index || k >= layout.sizes.size()) return offset;
    return scroll_to_item_offset(offset, view_length, layout.origins[k], layout.sizes[k],
                                 request.strategy);
}

}  // namespace virtual_list
