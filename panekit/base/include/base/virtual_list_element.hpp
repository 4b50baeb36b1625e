#pragma once
// The virtual list element: a scrolling container along one axis that builds,
// lays out and paints only the items in view (plus one beyond the far edge),
// from item sizes the caller knows in advance. Scroll-to-item requests made
// on its handle are carried out by its next frame.

#include "base/scroll_handles.hpp"
#include "base/virtual_list.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"
#include "platform/style.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace virtual_list {

using RenderItems = std::function<std::vector<platform::AnyElement>(IndexRange, platform::Window&, platform::App&)>;

class VirtualList final : public platform::Element {
public:
    VirtualList(platform::ElementId id, Axis axis, std::shared_ptr<const std::vector<Size>> item_sizes, RenderItems render);

    // Uses `handle` (a shared copy) instead of the list's own.
    VirtualList track_scroll(const VirtualListScrollHandle& handle) && { handle_ = handle; return std::move(*this); }
    // Padding, borders, gap and background of the container.
    VirtualList style(std::function<void(platform::StyleRefinement&)> f) && { f(style_); return std::move(*this); }
    const VirtualListScrollHandle& scroll_handle() const { return handle_; }

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    platform::ElementId id_;
    Axis axis_;
    std::shared_ptr<const std::vector<Size>> item_sizes_;
    RenderItems render_;
    VirtualListScrollHandle handle_;
    platform::StyleRefinement style_;

    // Per frame.
    platform::Style resolved_;
    std::shared_ptr<ItemSizeLayout> layout_;
    platform::HitboxId hitbox_ = 0;
    std::vector<platform::AnyElement> items_;
    std::size_t first_index_ = 0;
};

// Paints the built items of a list, item `first` on, each under its
// ("item", index) id, clipped to the list's bounds.
void paint_items(std::vector<platform::AnyElement>& items, std::size_t first, platform::Bounds bounds,
                 platform::Window& window, platform::App& app);

// A list whose render callback reads `view`'s state:
// `render(T&, IndexRange, Window&, Context<T>&) -> vector<AnyElement>`.
template <class T, class F>
VirtualList virtual_list(const platform::Entity<T>& view, platform::ElementId id, Axis axis,
                         std::shared_ptr<const std::vector<Size>> item_sizes, F render) {
    return VirtualList(std::move(id), axis, std::move(item_sizes),
                       [view, render = std::move(render)](IndexRange r, platform::Window& w, platform::App& app) {
                           return view.update(app, [&](T& state, platform::Context<T>& cx) { return render(state, r, w, cx); });
                       });
}

}  // namespace virtual_list
