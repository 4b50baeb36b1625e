#pragma once
// The drawn resizable panels: a group lays its panels out along one axis,
// every panel after the first carries a thin handle on its leading edge, and
// dragging a handle resizes the panel before it. The sizes live in a
// ResizableState entity (the caller's, or one kept under the group's id).

#include "base/resizable.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace resizable {

// Emitted by the state when a drag ends, before the group's callback.
struct ResizeFinished {};

using HandleRenderer =
    std::function<std::optional<platform::AnyElement>(Axis, bool pressed, platform::Window&, platform::App&)>;
using OnResize = std::function<void(const platform::Entity<ResizableState>&, platform::Window&, platform::App&)>;

class ResizablePanel {
public:
    ResizablePanel() = default;
    platform::Div& div() { return div_; }
    ResizablePanel child(platform::AnyElement c) && { div_ = std::move(div_).child(std::move(c)); return std::move(*this); }
    ResizablePanel style(std::function<void(platform::StyleRefinement&)> f) && { f(div_.style()); return std::move(*this); }
    ResizablePanel initial_size(float s) && { initial_size_ = s; return std::move(*this); }
    ResizablePanel size_range(SizeRange r) && { size_range_ = r; return std::move(*this); }
    ResizablePanel visible(bool on) && { visible_ = on; return std::move(*this); }

    // Drawn by the group with its index, axis and state.
    platform::AnyElement render(std::size_t ix, Axis axis, const platform::Entity<ResizableState>& state,
                                const std::shared_ptr<HandleRenderer>& handle_renderer, platform::Window& window,
                                platform::App& app) &&;

private:
    platform::Div div_;
    std::optional<float> initial_size_;
    SizeRange size_range_{};
    bool visible_ = true;
};

inline ResizablePanel resizable_panel() { return ResizablePanel(); }

class ResizablePanelGroup {
public:
    explicit ResizablePanelGroup(platform::ElementId id) : id_(std::move(id)) {}
    ResizablePanelGroup axis(Axis a) && { axis_ = a; return std::move(*this); }
    ResizablePanelGroup child(ResizablePanel p) && { panels_.push_back(std::move(p)); return std::move(*this); }
    // The extent across the axis; unset fills the parent.
    ResizablePanelGroup size(float s) && { size_ = s; return std::move(*this); }
    ResizablePanelGroup with_state(platform::Entity<ResizableState> s) && { state_ = std::move(s); return std::move(*this); }
    ResizablePanelGroup on_resize(OnResize f) && { on_resize_ = std::make_shared<OnResize>(std::move(f)); return std::move(*this); }
    ResizablePanelGroup handle_renderer(HandleRenderer f) && {
        renderer_ = std::make_shared<HandleRenderer>(std::move(f));
        return std::move(*this);
    }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    Axis axis_ = Axis::Horizontal;
    std::vector<ResizablePanel> panels_;
    std::optional<float> size_;
    std::optional<platform::Entity<ResizableState>> state_;
    std::shared_ptr<OnResize> on_resize_;
    std::shared_ptr<HandleRenderer> renderer_;
};

}  // namespace resizable
