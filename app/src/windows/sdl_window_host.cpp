/*
 * Opens windows with the host's own asset directories and turns a close question into SDL window
 * observers.
 */
#include "windows/sdl_window_host.hpp"

namespace quorvel {

platform::Result<platform::Window*> SdlWindowHost::open_window(platform::NativeWindowOptions options,
                                                               platform::Window::RootFn root) {
    // Replaces whatever asset directories the caller put in the options.
    options.asset_dirs = asset_dirs_;
    return sdl_.open_window(std::move(options), std::move(root));
}

void SdlWindowHost::on_close_request(platform::Window& window, std::function<bool()> allow) {
    platform::WindowObservers observers;
    observers.should_close = std::move(allow);
    sdl_.set_observers(&window, std::move(observers));
}

}  // namespace quorvel
