/*
 * Lays out and draws a long list by building elements just for the items near the viewport.
 * request_layout resolves the style and reuses or rebuilds the cached item layout, prepaint
 * settles the scroll offset and builds the items in range, and paint draws them and installs the
 * wheel handler. They must run in that order, because each relies on members set by the one
 * before. The scroll position is reached through handle_, and all three push the same element id.
 */
#include "base/virtual_list_element.hpp"

#include "platform/window.hpp"

#include <algorithm>

namespace virtual_list {

using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Window;

namespace {

float resolve(const platform::Length& l, std::optional<float> base, float rem) { return l.resolve(base, rem).value_or(0); }

}  // namespace

// A null item_sizes becomes an empty vector, because compute_layout and needs_rebuild dereference
// the pointer.
VirtualList::VirtualList(platform::ElementId id, Axis axis, std::shared_ptr<const std::vector<Size>> item_sizes,
                         RenderItems render)
    : id_(std::move(id)), axis_(axis), item_sizes_(item_sizes ? std::move(item_sizes)
                                                               : std::make_shared<const std::vector<Size>>()),
      render_(std::move(render)) {
    // The layout node is requested without children that could size it, so by default the list
    // fills its parent.
    style_.width = platform::percent(100);
    style_.height = platform::percent(100);
}

platform::LayoutId VirtualList::request_layout(Window& window, App&) {
    window.push_element_id(id_);
    resolved_ = style_.to_style();
    // The item layout is kept in window state under this element's path, so it can be reused
    // without adding up the sizes again.
    layout_ = window.element_state_at<std::shared_ptr<ItemSizeLayout>>(window.element_path() + "/item-sizes",
                                                                        [] { return std::shared_ptr<ItemSizeLayout>(); });
    if (needs_rebuild(layout_.get(), item_sizes_)) {
        const platform::Length& gap_length = axis_ == Axis::Vertical ? resolved_.gap_y : resolved_.gap_x;
        float font = window.text_style().font_size;
        // A percent gap is taken of the font size, so 50 percent at font size 16 gives 8.
        float gap = gap_length.unit == platform::Length::Unit::percent ? gap_length.value / 100.0f * font
                                                                       : resolve(gap_length, font, window.rem_size());
        auto fresh = std::make_shared<ItemSizeLayout>(compute_layout(item_sizes_, axis_, gap));
        window.element_state_at<std::shared_ptr<ItemSizeLayout>>(window.element_path() + "/item-sizes",
                                                                 [] { return std::shared_ptr<ItemSizeLayout>(); }) = fresh;
        layout_ = fresh;
    }
    platform::LayoutId id = window.request_layout(resolved_, {});
    window.pop_element_id();
    return id;
}

void VirtualList::prepaint(Bounds bounds, Window& window, App& app) {
    window.push_element_id(id_);
    window.record_bounds(bounds);
    // Cleared before the count is checked, so an empty list leaves paint no elements from an
    // earlier pass.
    items_.clear();
    float rem = window.rem_size();
    const platform::Style& s = resolved_;
    float pl = resolve(s.padding_left, bounds.size.width, rem), pr = resolve(s.padding_right, bounds.size.width, rem);
    float pt = resolve(s.padding_top, bounds.size.height, rem), pb = resolve(s.padding_bottom, bounds.size.height, rem);
    // The content box lies inside border and padding: a width of 200 with 1 of border and 10 of
    // padding on each side leaves 178. The max stops the size at zero when the insets exceed the
    // bounds.
    Bounds box{{bounds.origin.x + s.border_left + pl, bounds.origin.y + s.border_top + pt},
               {std::max(0.0f, bounds.size.width - s.border_left - s.border_right - pl - pr),
                std::max(0.0f, bounds.size.height - s.border_top - s.border_bottom - pt - pb)}};
    const ItemSizeLayout& layout = *layout_;
    bool vertical = axis_ == Axis::Vertical;
    std::size_t count = layout.sizes.size();

    auto& st = handle_.state();
    st.axis = axis_;
    st.items_count = count;
    st.last_viewport_size = box.size;

    Size content = vertical ? Size{box.size.width, layout.content_length} : Size{layout.content_length, box.size.height};
    platform::ScrollHandle base = handle_.base_handle();
    base.update_layout(box, content);  // also keeps the offset inside the content
    float view = vertical ? box.size.height : box.size.width;
    // Handled before the shrink and clamp below, so that a target past either end is pulled back.
    // Centring item 0 of height 20 in a view of 100 asks for 40 and ends at 0.
    if (auto request = handle_.take_request()) {
        Point o = base.offset();
        float along = vertical ? o.y : o.x;
        along = apply_scroll_request(layout, *request, along, view);
        base.set_offset(vertical ? Point{o.x, along} : Point{along, o.y});
    }
    Point o = base.offset();
    float along = shrink_offset(vertical ? o.y : o.x, view, layout.content_length);
    along = clamp_offset(along, view, layout.content_length);
    o = vertical ? Point{o.x, along} : Point{along, o.y};
    if (o != base.offset()) base.set_offset(o);

    hitbox_ = window.insert_hitbox(bounds);
    if (count > 0) {
        // The start padding is passed because items scrolled into it are still inside the content
        // mask, which covers the full bounds.
        IndexRange range = visible_range(layout, along, view, vertical ? pt : pl);
        std::vector<platform::AnyElement> built = render_ ? render_(range, window, app) : std::vector<platform::AnyElement>{};
        window.push_content_mask(bounds);
        std::size_t i = range.start;
        // Elements are matched to items by order, so render_ must return them from range.start
        // upwards; if it returns too few, the remaining slots stay blank.
        for (auto& element : built) {
            if (i >= range.end) break;  // surplus elements are dropped
            // With the box at y 10, an item origin of 40 and a scroll offset of -25, the item
            // lands at y 25.
            Point at = vertical ? Point{box.origin.x + o.x, box.origin.y + layout.origins[i] + o.y}
                                : Point{box.origin.x + layout.origins[i] + o.x, box.origin.y + o.y};
            Size available = vertical ? Size{box.size.width, layout.sizes[i]} : Size{layout.sizes[i], box.size.height};
            // The id uses the index in the whole list, not the place in built, so it stays with
            // the item as the range moves.
            window.push_element_id(platform::ElementId("item", i));
            // `at` is in window coordinates already; the element offset in
            // force (an anchored or scrolled parent) must not count twice.
            element.layout_as_root(at - window.element_offset(), available, window, app);
            window.pop_element_id();
            items_.push_back(std::move(element));
            ++i;
        }
        first_index_ = range.start;
        window.pop_content_mask();
    }
    window.pop_element_id();
}

void VirtualList::paint(Bounds bounds, Window& window, App& app) {
    window.push_element_id(id_);
    const platform::Style& s = resolved_;
    platform::Edges<float> borders = s.border_widths();
    bool has_border = borders.top > 0 || borders.right > 0 || borders.bottom > 0 || borders.left > 0;
    if ((s.background && !s.background->is_transparent()) || has_border) {
        platform::Quad q;
        q.bounds = bounds;
        q.background = s.background.value_or(platform::Background());
        q.border_color = s.border_color;
        q.border_widths = borders;
        q.corner_radii = s.corner_radii;
        window.paint_quad(q);
    }
    platform::ScrollHandle base = handle_.base_handle();
    bool vertical = axis_ == Axis::Vertical;
    float line = window.text_style().line_height_px();
    // The handler captures copies and not this, so it does not need the element to live on after
    // paint.
    window.on_mouse_event<platform::ScrollWheelEvent>(
        [hb = hitbox_, base, vertical, line](const platform::ScrollWheelEvent& e, platform::DispatchPhase ph, Window& w,
                                             App&) mutable {
            if (ph != platform::DispatchPhase::bubble || !w.is_hitbox_hovered(hb)) return;
            Point d = e.delta.pixels(line);
            Point before = base.offset();
            base.set_offset(vertical ? Point{before.x, before.y + d.y} : Point{before.x + d.x, before.y});
            // When the offset did not change, the event is left to travel on, so an outer scroller
            // can still use it.
            if (base.offset() != before) {
                w.refresh();
                w.stop_propagation();
            }
        });
    paint_items(items_, first_index_, bounds, window, app);
    window.pop_element_id();
}

// Clips to bounds, since the first and last items may stick out. first has to be the index where
// prepaint began, so that each item gets the same id in both phases.
void paint_items(std::vector<platform::AnyElement>& items, std::size_t first, Bounds bounds, Window& window, App& app) {
    window.push_content_mask(bounds);
    std::size_t i = first;
    for (auto& item : items) {
        window.push_element_id(platform::ElementId("item", i++));
        item.paint(window, app);
        window.pop_element_id();
    }
    window.pop_content_mask();
}

}  // namespace virtual_list
