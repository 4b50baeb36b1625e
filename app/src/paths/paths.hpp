#pragma once
// Small path and platform helpers shared by the windows and commands of the
// application. They keep no state; each call does its whole work and none
// fails: a home folder that cannot be determined is handled as documented.
#include <string>
#include <string_view>

#include "platform/color.hpp"
#include "platform/fs.hpp"

namespace platform {
class Window;
}

namespace quorvel {

using Path = platform::fs::Path;

// "~" → the home folder, "~/rest" → the home folder joined with the rest ("."
// stands for the home folder when there is none); anything else, "~user"
// included, unchanged. The rest is appended as text, so "~//x" stays inside
// the home folder rather than becoming the root path "/x".
Path expand_tilde(std::string_view text);

// The folder's path without trailing separators ("/notes/" → "/notes"; "/"
// stays), so that its entries' parent paths and its last component compare
// and show as they would for the path written without them.
Path without_trailing_separators(Path folder);

// A path inside the home folder (compared by whole components) as "~/" and the
// rest; the home folder itself is "~/". Any other path as its display text.
std::string collapse_home_path(const Path& path);

// True for the extensions png, jpg, jpeg, gif, svg, bmp, webp and tiff, compared
// case-sensitively; ".png" alone has no extension.
bool is_image_file(const Path& path);

// The system's accent colour (a fixed colour on Linux, which has none to read).
platform::Hsla accent_color();

// The application's light or dark window appearance. The windows here draw
// their own chrome from the active theme, so there is nothing to switch.
void set_window_appearance(platform::Window& window, bool dark);

}  // namespace quorvel
