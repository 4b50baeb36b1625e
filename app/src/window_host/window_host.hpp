#pragma once
// What the shell needs of the windowing backend: the displays, opening
// windows, bringing one to the front and closing it, the display a window is
// on, full screen, a hook on the close request and quitting. The real backend is SDL (`SdlWindowHost`); tests use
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
    // Raises the window above the others and gives it the keyboard.
    virtual void activate_window(platform::Window& window) = 0;
    // Destroys the window at once: never call it while the window dispatches
    // an event (see `close_window_later`).
    virtual void close_window(platform::Window& window) = 0;
    // The id of the display showing the window, or none.
    virtual std::optional<std::string> window_display(platform::Window& window) const = 0;
    virtual bool is_fullscreen(platform::Window& window) const = 0;
    // The title bar's double-click: maximise, or restore a maximised window.
    virtual void toggle_maximized(platform::Window& window) = 0;
    // `allow()` runs when the user asks to close; returning false keeps the window.
    virtual void on_close_request(platform::Window& window, std::function<bool()> allow) = 0;
    virtual void quit() = 0;
};

// The backend the application's windows open on, set by start-up: the about
// and feedback openers are reached from application-wide actions, which
// carry no host of their own.
struct WindowHostGlobal {
    WindowHost* host = nullptr;
};

// Closes the window of `id` on the executor's next turn, so a button of the
// window may ask for it; a window already gone is left alone.
void close_window_later(platform::App& app, WindowHost& host, platform::WindowId id);

// The open window of `id`, or null when it has closed.
platform::Window* find_window(platform::App& app, platform::WindowId id);

}  // namespace quorvel
