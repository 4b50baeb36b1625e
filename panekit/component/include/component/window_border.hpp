#pragma once
// The outermost element of every window. With server-side decorations (the
// window manager frames the window, as it does for SDL windows on X11) it
// only paints the theme's background behind the content. With client-side
// decorations it also keeps an inset around the content for a drop shadow,
// draws a one-pixel frame and the shadow, and lays resize zones along the
// edges and corners that show resize cursors and start an interactive resize
// on a left press. Tiled edges get none of this. Built anew every frame.

#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/style.hpp"
#include "platform/window_decorations.hpp"

#include <optional>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace window_border {

// The edge or corner under `pointer` in a window of `window_size` whose
// content sits `insets` inside it (0 on tiled edges); each zone reaches
// `zone` px to both sides of a content edge, bounds inclusive. Nothing when
// the pointer is on no zone of an untiled edge.
std::optional<platform::ResizeEdge> resize_edge(platform::Edges<float> insets, platform::Tiling tiling,
                                                platform::Point pointer, platform::Size window_size, float zone);

// The cursor shown over a resize zone.
platform::CursorStyle cursor_for(platform::ResizeEdge edge);

}  // namespace window_border

namespace component {

class WindowBorder {
public:
    // `inset`: shadow room on each untiled edge; `zone`: half a resize zone's thickness.
    WindowBorder(float inset, float zone) : inset_(inset), zone_(zone) {}

    WindowBorder child(platform::AnyElement c) && {
        children_.push_back(std::move(c));
        return std::move(*this);
    }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    float inset_;
    float zone_;
    std::vector<platform::AnyElement> children_;
};

}  // namespace component
