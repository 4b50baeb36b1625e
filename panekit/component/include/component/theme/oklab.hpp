#pragma once
// The OKLab colour space, from gamma-encoded sRGB and back.

#include "platform/color.hpp"

namespace theme::oklab {

struct Lab {
    float l = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

// Alpha plays no part.
Lab rgb_to_oklab(float r, float g, float b);
// Out-of-gamut colours are clamped channel by channel; alpha is 1.
platform::Rgba oklab_to_rgb(float l, float a, float b);

}  // namespace theme::oklab
