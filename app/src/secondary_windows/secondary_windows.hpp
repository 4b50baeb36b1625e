#pragma once
// The three auxiliary windows: the preview pop-out, the about window and the
// feedback window. Each exists at most once (see window_slot.hpp): asking
// again brings the open one to the front. Each opens centred on the screen
// with the window manager's decorations and a minimum size, and is filled
// with its view inside the kit's window root; the view's builder names the
// window. UI thread only.
#include <optional>
#include <string>

#include "paths/paths.hpp"
#include "platform/sdl_platform.hpp"
#include "presentation/preview_popout_view.hpp"

namespace platform {
class App;
}

namespace quorvel {

class WindowHost;

// Centred, of `size`, no smaller than `min_size`, without a title of its own.
platform::NativeWindowOptions auxiliary_window_options(platform::Size size, platform::Size min_size);
// 800 × 600, at least 400 × 300.
platform::NativeWindowOptions preview_popout_options();
// 300 × 220, at least 300 × 220.
platform::NativeWindowOptions about_window_options();
// 440 × 400, at least 360 × 320.
platform::NativeWindowOptions feedback_window_options();

// The note presented as slides: the text, the document's path and the font
// size are a snapshot taken now; an open pop-out is only brought to the front.
void open_preview_popout(platform::App& app, WindowHost& host, std::string text, std::optional<Path> file_path,
                         float font_size, PreviewPopoutView::PreviewFactory make_preview);

// On the host of `WindowHostGlobal`; without one (no start-up) nothing opens.
void open_about_window(platform::App& app);
void open_feedback_window(platform::App& app);

}  // namespace quorvel
