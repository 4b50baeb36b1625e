#pragma once

// Small builders for the scenes the raster tests paint.

#include "platform/scene.hpp"

namespace platform::test {

inline Hsla hex(std::uint32_t rgb) { return rgb_hex(rgb).to_hsla(); }

inline Quad quad(Bounds b, Hsla color, float radius = 0) {
    Quad q;
    q.bounds = b;
    q.background = color;
    q.corner_radii = Corners<float>::all(radius);
    return q;
}

}  // namespace platform::test
