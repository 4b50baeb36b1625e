#pragma once

// A canvas: an element sized by its style that hands its bounds to callbacks
// in prepaint (insert hitboxes, compute) and paint (record primitives).

#include <functional>

#include "platform/element.hpp"
#include "platform/style.hpp"

namespace platform {

class Canvas final : public Element {
public:
    using Fn = std::function<void(Bounds, Window&, App&)>;
    Canvas(Fn prepaint, Fn paint) : prepaint_(std::move(prepaint)), paint_(std::move(paint)) {}
    Canvas&& style(std::function<void(StyleRefinement&)> f) && {
        f(style_);
        return std::move(*this);
    }
    LayoutId request_layout(Window& window, App& app) override;
    void prepaint(Bounds bounds, Window& window, App& app) override {
        if (prepaint_) prepaint_(bounds, window, app);
    }
    void paint(Bounds bounds, Window& window, App& app) override {
        if (paint_) paint_(bounds, window, app);
    }

private:
    Fn prepaint_, paint_;
    StyleRefinement style_;
};

inline Canvas canvas(Canvas::Fn prepaint, Canvas::Fn paint) { return Canvas(std::move(prepaint), std::move(paint)); }

}  // namespace platform
