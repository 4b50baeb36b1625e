#pragma once
// Activity indicators: `Arc`, one filled ring segment; `ProgressCircle`, a
// ring showing a value in percent (moving to it over 180 ms) or, while
// loading, an arc that grows and is chased round once a second; `Spinner`, an
// icon turning once per `speed`. Values that are not finite or lie outside
// 0..100 are clamped first (a non-finite one counts as 0), and an arc with a non-finite
// angle or radius draws nothing, so no invalid path reaches the painter.
// Render-once components; their clocks live in element state under their ids.

#include "component/icon.hpp"
#include "component/size.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/scene.hpp"
#include "platform/style.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace component {

// Angles in radians, 0 at twelve o'clock, growing clockwise.
struct Arc {
    float start_angle = 0;
    float end_angle = 0;
    float pad_angle = 0;

    // The closed path of the segment between `inner` and `outer` radius
    // around the centre of `bounds`; none when there is nothing to draw.
    std::optional<std::vector<platform::PathCommand>> path(platform::Bounds bounds, float inner, float outer) const;
    // Fills the segment in `color`.
    void paint(platform::Hsla color, platform::Bounds bounds, float inner, float outer, platform::Window& window) const;
};

// The ring geometry of a progress circle of `bounds`.
struct RingGeometry {
    float stroke = 0;
    float inner = 0;
    float outer = 0;
    static RingGeometry of(platform::Bounds bounds);
};

class ProgressCircle {
public:
    explicit ProgressCircle(platform::ElementId id) : id_(std::move(id)) {}

    // Clamped to 0..100; a non-finite value gives 0.
    ProgressCircle value(float v) && { value_ = clamp(v); return std::move(*this); }
    ProgressCircle loading(bool on) && { loading_ = on; return std::move(*this); }
    ProgressCircle color(platform::Hsla c) && { color_ = c; return std::move(*this); }
    ProgressCircle size(ComponentSize s) && { size_ = s; return std::move(*this); }
    ProgressCircle accessibility_label(std::string l) && { label_ = std::move(l); return std::move(*this); }
    ProgressCircle style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    ProgressCircle child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    float get_value() const { return value_; }

    static float clamp(float v);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    std::vector<platform::AnyElement> children_;
    ComponentSize size_ = ComponentSize::Medium();
    platform::ElementId id_;
    std::optional<std::string> label_;
    std::optional<platform::Hsla> color_;
    float value_ = 0;
    bool loading_ = false;
};

// 2t² below one half, else 1 − (2 − 2t)²/2.
float ease_in_out_quad(float t);

class Spinner {
public:
    Spinner() = default;

    Spinner icon(Icon i) && { icon_ = std::move(i); return std::move(*this); }
    Spinner size(ComponentSize s) && { size_ = s; return std::move(*this); }
    Spinner speed(std::chrono::nanoseconds turn) && { speed_ = turn; return std::move(*this); }
    Spinner easing(std::function<float(float)> e) && { easing_ = std::move(e); return std::move(*this); }
    Spinner color(platform::Hsla c) && { color_ = c; return std::move(*this); }
    Spinner id(platform::ElementId id) && { id_ = std::move(id); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    Icon icon_ = Icon::build(IconName::Loader);
    ComponentSize size_ = ComponentSize::Medium();
    std::chrono::nanoseconds speed_ = std::chrono::milliseconds(800);
    std::function<float(float)> easing_ = ease_in_out_quad;
    std::optional<platform::Hsla> color_;
    platform::ElementId id_ = platform::ElementId("spinner");
};

}  // namespace component
