#pragma once
// The sizes of a row or column of resizable panels: measuring, dragging a
// handle (pushing and pulling neighbours, never below a minimum) and scaling
// with the container. Sizes are logical pixels along the group's axis.

#include "platform/geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace resizable {

using platform::Bounds;
using platform::Point;

enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };

struct SizeRange {
    float min = 100;
    float max = std::numeric_limits<float>::max();
};

struct ResizablePanelState {
    std::optional<float> size;
    SizeRange size_range{0, 0};  // copied from the panel at every prepaint
    Bounds bounds;
};

// A size of exactly this marks a panel that has not been measured yet.
inline constexpr float kUnmeasured = 100.0f;

// The plain state of a group. Every mutating call returns whether the
// state's observers should be notified.
struct ResizableState {
    std::optional<std::size_t> resizing;
    std::vector<ResizablePanelState> panels;
    std::vector<float> sizes;
    Bounds bounds;
    Axis axis = Axis::Horizontal;

    bool sync_panels_count(Axis axis, std::size_t count);
    bool adjust_to_container_size();
    bool resize_panel_at_handle(std::size_t ix, float requested);

    // The group container was laid out: scales when its extent changed.
    bool container_prepaint(Bounds laid_out);
    // Panel ix was laid out: measures an unmeasured panel and records its bounds.
    bool panel_prepaint(std::size_t ix, Bounds laid_out, SizeRange range);

    void start_drag(std::size_t ix) { resizing = ix; }
    // A pointer move during a drag. A drag whose panel or its neighbour has
    // gone (panels removed mid-drag) moves nothing.
    bool drag_move(Point pointer);
    // Mouse up: true when a drag ended (the resize-finished event and the
    // group's callback follow).
    bool drag_end();

    float extent(const Bounds& b) const { return axis == Axis::Horizontal ? b.size.width : b.size.height; }
};

// How a panel's flex settings follow from its sizes.
struct PanelFlex {
    std::optional<float> basis;
    std::optional<float> grow;
    float shrink = 1;
};
PanelFlex panel_flex(std::optional<float> initial_size, std::optional<float> recorded_size, SizeRange range);

}  // namespace resizable
