#pragma once
// Scroll areas with the kit's overlay scrollbar.
//
// `Scrollable` wraps a container into an area scrolled along one axis or both:
// the area takes the container's place and size in its parent, the content is
// at least as large as the area along the scrolled axes and may grow beyond
// it, and the scrollbar lies over the area. The scroll position lives in the
// window's keyed state under the area's id, so it survives re-renders; the
// builders key an area by the call site, so each call site has its own.
//
// `ScrollableElement::scrollbar` adds only the scrollbar overlay to an element
// that already scrolls through a handle of its own (a container's scroll
// handle, or a virtual list's). The caller positions that element relative so
// the overlay covers it. UI thread only.

#include "base/scroll_handles.hpp"
#include "base/scrollbar.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/scroll.hpp"

#include <memory>
#include <source_location>

namespace component {

using ScrollAxis = scrollbar::AxisSetting;

class Scrollable {
public:
    Scrollable(platform::Div element, ScrollAxis axis, platform::ElementId id)
        : element_(std::move(element)), axis_(axis), id_(std::move(id)) {}

    // `element` scrolled along `axis`, keyed by the call site.
    static Scrollable make(platform::Div element, ScrollAxis axis,
                           std::source_location at = std::source_location::current()) {
        return Scrollable(std::move(element), axis, platform::ElementId::here(at));
    }
    Scrollable id(platform::ElementId id) && {
        id_ = std::move(id);
        return std::move(*this);
    }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div element_;
    ScrollAxis axis_;
    platform::ElementId id_;
};

// A full-cover overlay holding the base scrollbar of `handle`.
class ScrollbarLayer {
public:
    ScrollbarLayer(platform::ElementId id, std::shared_ptr<scrollbar::ScrollbarHandle> handle, ScrollAxis axis)
        : id_(std::move(id)), handle_(std::move(handle)), axis_(axis) {}

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    std::shared_ptr<scrollbar::ScrollbarHandle> handle_;
    ScrollAxis axis_;
};

struct ScrollableElement {
    // `element` with a `ScrollbarLayer` over `handle` as its last child.
    static platform::Div scrollbar(platform::Div element, const platform::ScrollHandle& handle, ScrollAxis axis,
                                   std::source_location at = std::source_location::current());
    static platform::Div scrollbar(platform::Div element, const virtual_list::VirtualListScrollHandle& handle,
                                   ScrollAxis axis, std::source_location at = std::source_location::current());
};

}  // namespace component
