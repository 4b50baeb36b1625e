#pragma once
// The element that gives a window its text selection. The window root paints
// it once, as its first child, before the window's content: its mouse
// listeners then run first in the capture phase and last in the bubble phase,
// after the elements under the pointer had the chance to suppress the press.
//
// It lays out as an empty box and draws nothing. Its prepaint resets the
// paint-order counter and keeps the window's `WindowSelectionState` alive (in
// element state, so the selection lives while the layer is drawn in
// consecutive frames); its paint queues the end-of-frame work once per frame
// and installs the four window-wide mouse listeners.

#include <optional>

#include "base/text/selection/window_selection_state.hpp"
#include "platform/element.hpp"

namespace selection {

class TextSelectionLayer final : public platform::Element {
public:
    static constexpr const char* ID = "window-text-selection";

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    std::optional<platform::Entity<WindowSelectionState>> state_;
};

}  // namespace selection
