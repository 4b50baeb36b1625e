#pragma once

// The natural size of an image file: its width and height in pixels as the
// file's header gives them, so an image laid out without a size of its own
// takes the one it was made with before its pixels are decoded. Each path is
// read once and the answer kept in a typed global of the application (at
// most a few thousand paths; then the memory starts again), so laying out a
// frame reads no file. Only absolute paths of regular files up to the
// painter's cap count; a folder, a missing file or an unknown format has no
// size. UI thread only.

#include <optional>
#include <string>

#include "platform/geometry.hpp"

namespace platform {

class App;

std::optional<Size> image_natural_size(App& app, const std::string& path);

// The header read itself, without the memory.
std::optional<Size> read_image_natural_size(const std::string& path);

}  // namespace platform
