#pragma once
// The sidebar's icons: a kit icon asset drawn square at a size, in a colour,
// optionally turned (degrees, clockwise), never shrunk by its row.
#include <string_view>

#include "platform/color.hpp"
#include "platform/element.hpp"

namespace quorvel {

platform::AnyElement sidebar_icon(std::string_view path, platform::Hsla color, float size, float rotation_degrees = 0);

}  // namespace quorvel
