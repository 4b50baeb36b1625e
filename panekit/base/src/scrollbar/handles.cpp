/*
 * Derives the content size of scroll handles from their viewport and furthest offset.
 */
#include "base/scroll_handles.hpp"

namespace {

// A viewport 200 high with a maximum offset of 800 means content 1000 high.
platform::Size bounds_plus_max(const platform::ScrollHandle& h) {
    platform::Point max = h.max_offset();
    return {h.bounds().size.width + max.x, h.bounds().size.height + max.y};
}

}  // namespace

namespace scrollbar {
Size ContainerScrollbarHandle::content_size() const { return bounds_plus_max(handle_); }
}  // namespace scrollbar

namespace virtual_list {
Size VirtualListScrollHandle::content_size() const { return bounds_plus_max(base_); }
}  // namespace virtual_list
