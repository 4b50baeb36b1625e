#pragma once
// The about window's view: the application's icon, name and version above an
// "Ok" button that closes the window. It keeps nothing but the way to close
// its window. UI thread only.
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

namespace quorvel {

class WindowHost;

// The embedded application icon (128 × 128), drawn at 64 × 64.
inline constexpr const char* app_icon_asset = "images/app-icon.png";

class AboutPanel {
public:
    using Cx = platform::Context<AboutPanel>;
    AboutPanel(WindowHost& host, platform::WindowId window) : host_(&host), window_(window) {}
    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    WindowHost* host_;
    platform::WindowId window_;
};

}  // namespace quorvel
