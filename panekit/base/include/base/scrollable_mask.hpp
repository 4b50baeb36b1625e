#pragma once
// A sideways-scrolling region inside a vertically scrolling page: its content
// is clipped and offset by a scroll handle, and a mask laid over it takes the
// wheel first, applying only mostly horizontal gestures and letting every
// other event go on to the page.

#include "platform/div.hpp"
#include "platform/scroll.hpp"

#include <source_location>

namespace scrollable_mask {

class ScrollableMask final : public platform::Element {
public:
    ScrollableMask(platform::ElementId id, platform::ScrollHandle handle) : id_(std::move(id)), handle_(std::move(handle)) {}

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

    // The wheel delta in pixels that a gesture applies sideways: the larger
    // component only (a tie counts as vertical), then its horizontal part.
    static float horizontal_delta(platform::Point pixels);

private:
    platform::ElementId id_;
    platform::ScrollHandle handle_;
    platform::HitboxId hitbox_ = 0;
};

}  // namespace scrollable_mask

// The content, clipped and following `handle`, with the mask over it.
platform::AnyElement horizontal_scroll_area(platform::ElementId id, platform::ScrollHandle handle,
                                            const platform::StyleRefinement& style, platform::AnyElement content,
                                            std::source_location at = std::source_location::current());
