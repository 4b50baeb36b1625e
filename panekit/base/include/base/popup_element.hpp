#pragma once
// Floating content: the positioner element places its children at a point or
// beside a rectangle, flipped and clamped into the window; the popup shows
// content beside a trigger measured in the previous frame, drawn deferred
// above the rest of the window.

#include "base/positioner.hpp"
#include "platform/div.hpp"

#include <optional>
#include <variant>
#include <vector>

namespace popup {

inline constexpr int kPopupPriority = 100;
inline constexpr int kTooltipPriority = 200;

class Positioner final : public platform::Element {
public:
    Positioner() = default;
    Positioner child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    Positioner at_point(Point position, Anchor anchor) && { placement_ = AtPoint{position, anchor}; return std::move(*this); }
    Positioner beside(Bounds rect, Side side, Align align, float gap) && {
        placement_ = BesideRect{rect, side, align, gap};
        return std::move(*this);
    }
    Positioner margin(float m) && { margin_ = m; return std::move(*this); }
    // The content's final rectangle blocks the mouse for everything beneath.
    Positioner occlude(bool on = true) && { occlude_ = on; return std::move(*this); }

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    std::vector<platform::AnyElement> children_;
    std::variant<AtPoint, BesideRect> placement_ = AtPoint{};
    float margin_ = 0;
    bool occlude_ = false;
};

struct PopupAnchorState {
    Bounds bounds;
    bool measured = false;
};

class Popup {
public:
    Popup(platform::ElementId id, platform::AnyElement trigger);

    // The wrapper that holds the trigger: key context, handlers and style go here.
    platform::Div& wrapper() { return wrapper_; }
    Popup content(platform::AnyElement c) && { content_ = std::move(c); return std::move(*this); }
    Popup anchor(Anchor a) && { anchor_ = a; return std::move(*this); }
    Popup style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    platform::Div wrapper_;
    platform::StyleRefinement style_;
    platform::AnyElement trigger_;
    platform::AnyElement content_;
    Anchor anchor_ = Anchor::TopLeft;
};

}  // namespace popup
