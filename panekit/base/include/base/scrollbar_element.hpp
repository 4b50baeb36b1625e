#pragma once
// The overlay scrollbar element: laid over a scrollable area, it draws a
// vertical bar along the right edge and a horizontal one along the bottom,
// fades them with scrolling and hover, and scrolls its handle on a thumb drag
// or a track click. Its persistent state lives in the window under its id.
// The steps of a fade are painted as a live part of the frame (see
// `Window::paint_live`): they repaint the bars alone, not the window.

#include "base/scrollbar.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

#include <memory>
#include <optional>
#include <source_location>
#include <vector>

namespace scrollbar {

class Scrollbar final : public platform::Element {
public:
    // Without an id the call site keys the state.
    explicit Scrollbar(std::shared_ptr<ScrollbarHandle> handle,
                       std::source_location at = std::source_location::current());

    Scrollbar id(platform::ElementId id) && { id_ = std::move(id); return std::move(*this); }
    Scrollbar axis(AxisSetting a) && { axis_ = a; return std::move(*this); }
    Scrollbar vertical() && { axis_ = AxisSetting::Vertical; return std::move(*this); }
    Scrollbar horizontal() && { axis_ = AxisSetting::Horizontal; return std::move(*this); }
    Scrollbar scroll_size(platform::Size s) && { scroll_size_ = s; return std::move(*this); }
    Scrollbar bounds(platform::Bounds b) && { bounds_ = b; return std::move(*this); }
    Scrollbar use_layout_bounds(bool on = true) && { use_layout_bounds_ = on; return std::move(*this); }
    Scrollbar show(base::ScrollbarShow s) && { show_ = s; return std::move(*this); }
    // At least 1; 0 counts as 1.
    Scrollbar max_fps(std::uint32_t fps) && { max_fps_ = fps; return std::move(*this); }
    Scrollbar track(base::ScrollbarPresets<base::ScrollbarTrackPreset> t) && { track_ = std::move(t); return std::move(*this); }
    Scrollbar thumb(base::ScrollbarPresets<base::ScrollbarThumbPreset> t) && { thumb_ = std::move(t); return std::move(*this); }

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

    // What one frame decided for one bar (kept for paint).
    struct AxisFrame {
        AxisGeometry geometry;
        base::Background thumb_fill;
        base::Hsla track_color;
        float radius = 0;
        float opacity = 0;
        float slide = 1;
        bool target_visible = false;
        platform::HitboxId hitbox = 0;
    };
    using Cell = std::shared_ptr<ScrollbarStateInner>;

private:
    std::shared_ptr<ScrollbarHandle> handle_;
    platform::ElementId id_;
    base::ScrollbarPresets<base::ScrollbarTrackPreset> track_;
    base::ScrollbarPresets<base::ScrollbarThumbPreset> thumb_;
    std::optional<platform::Size> scroll_size_;
    std::optional<platform::Bounds> bounds_;
    std::optional<base::ScrollbarShow> show_;
    std::uint32_t max_fps_ = 120;
    AxisSetting axis_ = AxisSetting::Both;
    bool use_layout_bounds_ = false;

    // Per frame.
    Cell state_;
    Timings timings_;
    platform::Bounds area_;
    platform::HitboxId area_hitbox_ = 0;
    std::vector<AxisFrame> axes_;
    bool fading_ = false;
};

}  // namespace scrollbar
