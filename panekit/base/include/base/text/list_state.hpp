#pragma once
// The list a rich text view shows its top-level blocks in: items of unknown
// height that the list measures itself, at the list's width, whether they are
// in view or not, so the scrollbar and the selection see the whole document.
// Only the items in view plus an overdraw above and below are built for
// painting.
//
// The scroll position is kept as the logical scroll top (the first item
// reaching into the view and how far it is scrolled past), so re-measured
// items keep the view on the same block. Copies share one state. UI thread only.

#include "base/scrollbar.hpp"
#include "base/virtual_list.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace base {

struct ListScrollTop {
    std::size_t item_ix = 0;
    float offset_in_item = 0;  // pixels of that item above the view's top edge
    bool operator==(const ListScrollTop&) const = default;
};

class ListState final : public scrollbar::ScrollbarHandle {
public:
    explicit ListState(std::size_t count = 0, float overdraw = 1000);

    std::size_t item_count() const;
    // A new item count: every item is measured again, the view goes back to the top
    // when the old top item no longer exists.
    void reset(std::size_t count);
    // Forgets every measured height; the next frame measures all items again.
    void remeasure();
    void scroll_by(float dy);
    ListScrollTop logical_scroll_top() const;
    void set_logical_scroll_top(ListScrollTop top);
    // Pixels scrolled from the top (≥ 0).
    float scroll_px() const;
    float overdraw() const;
    // Window bounds of an item as laid out by the last frame; none before it was measured.
    std::optional<platform::Bounds> bounds_for_item(std::size_t ix) const;
    // The items the last frame built (visible plus overdraw).
    virtual_list::IndexRange built_range() const;
    // Items measured by the last frame, for tests and benchmarks.
    std::size_t measured_last_frame() const;
    bool all_measured() const;
    // Time a frame may spend measuring items it does not show; none: no limit.
    void set_measure_budget(std::optional<std::chrono::microseconds> budget);

    platform::Bounds viewport_bounds() const override;
    platform::Point offset() const override;
    void set_offset(platform::Point offset) override;
    platform::Size content_size() const override;

    struct Inner;
    Inner& inner() const { return *inner_; }

private:
    std::shared_ptr<Inner> inner_;
};

using ListItemRenderer = std::function<platform::AnyElement(std::size_t ix, platform::Window&, platform::App&)>;

// The element over a ListState: fills its parent, measures every item whose
// height is unknown (or all of them after a width change), then lays out and
// paints the items in view plus the overdraw, and scrolls with the wheel.
class MeasuredList final : public platform::Element {
public:
    MeasuredList(platform::ElementId id, ListState state, ListItemRenderer render);

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    platform::ElementId id_;
    ListState state_;
    ListItemRenderer render_;
    platform::HitboxId hitbox_ = 0;
    std::vector<platform::AnyElement> items_;
    std::size_t first_ = 0;
};

}  // namespace base
