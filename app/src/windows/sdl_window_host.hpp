/*
 * Forwards window operations to one `SdlPlatform`, turning the window references of the host
 * interface into the pointers the platform takes. It keeps no window state of its own, only the
 * asset directories it puts into the options when a window opens.
 */
#pragma once
// The window host on the real SDL backend.
#include "window_host/window_host.hpp"

namespace quorvel {

class SdlWindowHost final : public WindowHost {
public:
    explicit SdlWindowHost(platform::SdlPlatform& sdl, std::vector<std::string> asset_dirs)
        : sdl_(sdl), asset_dirs_(std::move(asset_dirs)) {}
    std::vector<platform::DisplayInfo> displays() const override { return sdl_.displays(); }
    platform::Result<platform::Window*> open_window(platform::NativeWindowOptions options,
                                                    platform::Window::RootFn root) override;
    void activate_window(platform::Window& window) override { sdl_.activate_window(&window); }
    void close_window(platform::Window& window) override { sdl_.close_window(&window); }
    std::optional<std::string> window_display(platform::Window& window) const override {
        return sdl_.window_display(&window);
    }
    bool is_fullscreen(platform::Window& window) const override { return sdl_.is_fullscreen(&window); }
    void toggle_maximized(platform::Window& window) override { sdl_.toggle_maximized(&window); }
    void on_close_request(platform::Window& window, std::function<bool()> allow) override;
    void quit() override { sdl_.quit(); }

private:
    // Held by reference and not owned, so the platform must outlive this host.
    platform::SdlPlatform& sdl_;
    // Copied, not moved, into the options at each opening, so later windows get the same
    // directories.
    std::vector<std::string> asset_dirs_;
};

}  // namespace quorvel
