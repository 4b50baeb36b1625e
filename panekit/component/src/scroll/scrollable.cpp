/*
 * Wraps an element in a scrolling area with a scrollbar laid over it. Scrollable::render nests
 * three boxes: an outer box that takes over the element's sizing, an area that scrolls, and the
 * element itself as the content. The area and the scrollbar share one ScrollHandle, kept in the
 * window's element state under id_, so the scroll position outlives the rebuild of the elements.
 * The ScrollableElement helpers add just the bar, as a ScrollbarLayer, to an element whose handle
 * the caller already holds.
 */
#include "component/scroll/scrollable.hpp"

#include "base/scrollbar_element.hpp"
#include "platform/window.hpp"

namespace component {

namespace {

using platform::Length;
using platform::Overflow;
using platform::percent;

// An axis that is neither Horizontal nor Vertical passes both tests, so it scrolls both ways.
bool along_y(ScrollAxis a) { return a != ScrollAxis::Horizontal; }
bool along_x(ScrollAxis a) { return a != ScrollAxis::Vertical; }

platform::Div cover() {
    return platform::div().absolute().inset(platform::px(0), platform::px(0), platform::px(0), platform::px(0));
}

}  // namespace

platform::AnyElement Scrollable::render(platform::Window& window, platform::App&) && {
    platform::ScrollHandle handle = window.element_state<platform::ScrollHandle>(id_, [] { return platform::ScrollHandle(); });
    // Copied before element_ is moved from, because the outer box needs these sizes after the
    // content has lost them.
    const platform::StyleRefinement own = element_.style();

    // The content: at least the area's size along the scrolled axes, free to grow past it.
    platform::Div content = std::move(element_).id("content").flex_grow(0).flex_shrink(0).flex_basis(platform::auto_length());
    content = std::move(content).style([&](platform::StyleRefinement& s) {
        if (along_y(axis_)) {
            // Without a fixed height the content can outgrow the area, while the minimum keeps
            // short content filling it.
            s.height = Length{};
            s.min_height = percent(100);
        }
        if (along_x(axis_)) {
            s.width = Length{};
            s.min_width = percent(100);
        }
    });

    platform::Div area = platform::div().id("area").size_full().flex();
    if (axis_ == ScrollAxis::Vertical) area = std::move(area).flex_col();
    if (axis_ == ScrollAxis::Horizontal) area = std::move(area).flex_row();
    if (along_x(axis_)) area = std::move(area).overflow_x_scroll();
    if (along_y(axis_)) area = std::move(area).overflow_y_scroll();
    area = std::move(area).track_scroll(handle).child(std::move(content));

    // The outer box takes the element's own place in its parent's layout.
    platform::Div outer = platform::div().id(id_).size_full().style([&](platform::StyleRefinement& s) {
        if (own.width) s.width = own.width;
        if (own.height) s.height = own.height;
        if (own.min_width) s.min_width = own.min_width;
        if (own.min_height) s.min_height = own.min_height;
        if (own.max_width) s.max_width = own.max_width;
        if (own.max_height) s.max_height = own.max_height;
        if (own.flex_grow) s.flex_grow = own.flex_grow;
        if (own.flex_shrink) s.flex_shrink = own.flex_shrink;
        if (own.flex_basis) s.flex_basis = own.flex_basis;
        if (along_x(axis_)) s.overflow_x = Overflow::hidden;
        if (along_y(axis_)) s.overflow_y = Overflow::hidden;
        // The bar's cover is absolute with zero insets, and this makes the outer box the one it
        // stretches over.
        s.position = platform::Position::relative;
    });
    auto bar = scrollbar::Scrollbar(std::make_shared<scrollbar::ContainerScrollbarHandle>(handle)).id("scrollbar").axis(axis_);
    // The cover is a sibling of the area, not its child, so the bar stays in place while the
    // content moves.
    return platform::AnyElement(std::move(outer).child(std::move(area)).child(cover().child(std::move(bar))));
}

platform::AnyElement ScrollbarLayer::render(platform::Window&, platform::App&) && {
    auto bar = scrollbar::Scrollbar(std::move(handle_)).id(std::move(id_)).axis(axis_);
    return platform::AnyElement(cover().child(std::move(bar)));
}

platform::Div ScrollableElement::scrollbar(platform::Div element, const platform::ScrollHandle& handle, ScrollAxis axis,
                                           std::source_location at) {
    auto shared = std::make_shared<scrollbar::ContainerScrollbarHandle>(handle);
    return std::move(element).child(ScrollbarLayer(platform::ElementId::here(at), std::move(shared), axis).into_element());
}

platform::Div ScrollableElement::scrollbar(platform::Div element, const virtual_list::VirtualListScrollHandle& handle,
                                           ScrollAxis axis, std::source_location at) {
    auto shared = std::make_shared<virtual_list::VirtualListScrollHandle>(handle);
    return std::move(element).child(ScrollbarLayer(platform::ElementId::here(at), std::move(shared), axis).into_element());
}

}  // namespace component
