#pragma once
// What the shell needs of the windowing backend: the displays, opening the
// main window, the display a window is on, full screen, a hook on the close
// request and quitting. The real backend is SDL (`SdlWindowHost`); tests use
// a headless host over the test application.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/window.hpp"

namespace quorvel {

class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual std::vector<platform::DisplayInfo> displays() const = 0;
    virtual platform::Result<platform::Window*> open_window(platform::NativeWindowOptions options,
                                                            platform::Window::RootFn root) = 0;
    // The id of the display showing the window, or none.
    virtual std::optional<std::string> window_display(platform::Window& window) const = 0;
    virtual bool is_fullscreen(platform::Window& window) const = 0;
    // The title bar's double-click: maximise, or restore a maximised window.
    virtual void toggle_maximized(platform::Window& window) = 0;
    // `allow()` runs when the user asks to close; returning false keeps the window.
    virtual void on_close_request(platform::Window& window, std::function<bool()> allow) = 0;
    virtual void quit() = 0;
};

}  // namespace quorvel
