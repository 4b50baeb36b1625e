#pragma once
// The settings window: one at a time, found again through
// `SettingsWindowGlobal`. Asking for it brings the open one to the front;
// two requests before the first window exists open one window; a window
// closed by the user is forgotten and the next request opens a new one,
// centred again. Its content is `SettingsPanel` inside the kit's window root,
// focused when the window opens. UI thread only.
namespace platform {
class App;
struct NativeWindowOptions;
}  // namespace platform

namespace quorvel {

class WindowHost;

// 900 × 556, centred, no smaller, with the window manager's decorations.
platform::NativeWindowOptions settings_window_options();

// On the host of `WindowHostGlobal`; without one (no start-up) nothing opens.
void open_settings_window(platform::App& app);

}  // namespace quorvel
