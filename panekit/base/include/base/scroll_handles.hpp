#pragma once
// The scroll states a scrollbar can drive: the framework's scroll handle of
// a scrollable container, and the virtual list's handle, which also carries
// a deferred scroll-to-item request for the list's next frame.

#include "base/scrollbar.hpp"
#include "base/virtual_list.hpp"
#include "platform/scroll.hpp"

#include <memory>
#include <optional>

namespace scrollbar {

// A container's scroll handle: its bounds, its offset, and its bounds size
// plus its maximum offset as the content size.
class ContainerScrollbarHandle final : public ScrollbarHandle {
public:
    explicit ContainerScrollbarHandle(platform::ScrollHandle handle) : handle_(std::move(handle)) {}
    Bounds viewport_bounds() const override { return handle_.bounds(); }
    Point offset() const override { return handle_.offset(); }
    void set_offset(Point p) override { handle_.set_offset(p); }
    Size content_size() const override;

private:
    platform::ScrollHandle handle_;
};

}  // namespace scrollbar

namespace virtual_list {

// Shared: copies see one state and one base handle.
class VirtualListScrollHandle final : public scrollbar::ScrollbarHandle {
public:
    struct State {
        std::optional<ScrollRequest> deferred;
        std::size_t items_count = 0;
        std::optional<Size> last_viewport_size;
        Axis axis = Axis::Vertical;
    };

    VirtualListScrollHandle() : state_(std::make_shared<State>()) {}

    // Recorded now, carried out by the list's next frame; replaces a pending one.
    void scroll_to_item(std::size_t index, ScrollStrategy strategy) { state_->deferred = ScrollRequest{index, 0, strategy}; }
    // Taken by a frame whether or not it applies.
    std::optional<ScrollRequest> take_request() { return std::exchange(state_->deferred, std::nullopt); }
    State& state() { return *state_; }
    const platform::ScrollHandle& base_handle() const { return base_; }

    platform::Bounds viewport_bounds() const override { return base_.bounds(); }
    platform::Point offset() const override { return base_.offset(); }
    void set_offset(platform::Point p) override { base_.set_offset(p); }
    Size content_size() const override;

private:
    std::shared_ptr<State> state_;
    platform::ScrollHandle base_;
};

}  // namespace virtual_list
