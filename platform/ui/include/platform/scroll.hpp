#pragma once

// The scroll position of a scrollable element, shared between the element
// and whoever wants to read or move it. Offsets are 0 at the start and
// negative as the content moves up or left, within [viewport - content, 0].

#include <memory>

#include "platform/geometry.hpp"

namespace platform {

class ScrollHandle {
public:
    ScrollHandle() : state_(std::make_shared<State>()) {}

    Point offset() const { return state_->offset; }
    // Clamped to the scrollable range of the last frame.
    void set_offset(Point offset);
    Point max_offset() const;  // the most negative offset on each axis, as positive numbers
    Bounds bounds() const { return state_->bounds; }
    Size content_size() const { return state_->content; }
    // Used by the element that scrolls.
    void update_layout(Bounds bounds, Size content) {
        state_->bounds = bounds;
        state_->content = content;
        set_offset(state_->offset);
    }
    bool operator==(const ScrollHandle& o) const { return state_ == o.state_; }

private:
    struct State {
        Point offset;
        Bounds bounds;
        Size content;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform
