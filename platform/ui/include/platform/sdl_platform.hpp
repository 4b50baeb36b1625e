#pragma once

// The real backend: an App on a UI loop driven by SDL2 events, windows that
// rasterise their scene with cairo, the Pango text system, the SDL clipboard
// and the system services. The loop sleeps in the event queue: frames are
// drawn only when a view notified or an animation asked for another frame.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/result.hpp"
#include "platform/window.hpp"

namespace platform {

struct DisplayInfo {
    std::string id;  // stable: derived from the display's name and geometry
    std::string name;
    Bounds bounds;
};

struct NativeWindowOptions {
    WindowOptions window;
    std::optional<Point> origin;          // centred when absent
    std::optional<std::string> display_id;  // the origin is kept only when this display exists
    bool fullscreen = false;
    std::vector<std::string> asset_dirs;  // for relative SVG and image paths
};

// What a native window reports; each hook is optional.
struct WindowObservers {
    std::function<void(Point)> moved;
    std::function<void(Size)> resized;
    std::function<void(bool focused)> focus;
    // Returning false keeps the window open.
    std::function<bool()> should_close;
};

class SdlPlatform {
public:
    // Starts SDL video, registers the bundled fonts and installs the text
    // system and the clipboard. Fails with SDL's message (no display, …).
    static Result<std::unique_ptr<SdlPlatform>> create();
    ~SdlPlatform();

    App& app();

    Result<Window*> open_window(NativeWindowOptions options, Window::RootFn root);
    void close_window(Window* window);
    void set_observers(Window* window, WindowObservers observers);
    void activate_window(Window* window);
    bool is_fullscreen(Window* window) const;
    void toggle_fullscreen(Window* window);
    // Maximises the window, or restores a maximised one (the title bar's double-click).
    void toggle_maximized(Window* window);
    std::optional<Bounds> window_bounds(Window* window) const;
    // The display holding most of the window.
    std::optional<std::string> window_display(Window* window) const;

    std::vector<DisplayInfo> displays() const;

    // Runs on the UI thread when the desktop switches between light and dark,
    // once services().preferences.dark_appearance holds the new value; every
    // window is refreshed after it. The start-up value is read in `create`.
    void on_appearance_changed(std::function<void(App&)> observer);

    // Runs until `quit` or the last window closes; tasks spawned before it
    // starts run first (a window they open keeps it running).
    void run();
    void quit();
    // Callable from any thread: ends the loop's wait.
    void wake();
    // Runs `keep` on the UI thread when the connection to the X server is
    // lost, from inside the window system's call that found it gone; the
    // process ends right after it (status 1). `keep` must make no window
    // system call and must not wait on other threads. SIGHUP ends the loop as
    // SIGTERM and SIGINT do, from the start.
    void on_connection_lost(std::function<void()> keep);

    struct Impl;

private:
    explicit SdlPlatform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The display id for a name and geometry.
std::string display_id(const std::string& name, Bounds bounds);

}  // namespace platform
