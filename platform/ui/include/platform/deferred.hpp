#pragma once

// Deferred drawing: the child keeps its place in the layout but is prepainted
// and painted after the main tree, in priority order (higher on top), so its
// hitboxes are tested first. Popovers, menus and tooltips use it.

#include "platform/element.hpp"

namespace platform {

class Deferred final : public Element {
public:
    explicit Deferred(AnyElement child) : child_(std::move(child)) {}
    Deferred&& priority(int p) && {
        priority_ = p;
        return std::move(*this);
    }
    LayoutId request_layout(Window& window, App& app) override { return child_.request_layout(window, app); }
    void prepaint(Bounds bounds, Window& window, App& app) override;

private:
    AnyElement child_;
    int priority_ = 0;
};

inline Deferred deferred(AnyElement child) { return Deferred(std::move(child)); }

}  // namespace platform
