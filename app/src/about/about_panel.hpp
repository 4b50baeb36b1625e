#pragma once
// The about window's view: the application's icon, name and version above an
// "Ok" button that closes the window, as Escape and Enter do (the window is a
// dialog). It keeps nothing but the way to close its window and the keys'
// focus, which the window gives it when it opens. UI thread only.
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/window.hpp"

namespace quorvel {

class WindowHost;

// The embedded application icon (128 × 128), drawn at 64 × 64.
inline constexpr const char* app_icon_asset = "images/app-icon.png";

class AboutPanel {
public:
    using Cx = platform::Context<AboutPanel>;
    AboutPanel(WindowHost& host, platform::WindowId window, platform::App& app)
        : host_(&host), window_(window), focus_handle_(app) {}
    platform::AnyElement render(platform::Window& window, Cx& cx);
    const platform::FocusHandle& focus_handle() const { return focus_handle_; }

private:
    WindowHost* host_;
    platform::WindowId window_;
    platform::FocusHandle focus_handle_;
};

}  // namespace quorvel
