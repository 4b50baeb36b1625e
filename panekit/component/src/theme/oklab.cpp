/*
 * Converts gamma-encoded sRGB to OKLab and back, passing through linear light and an intermediate
 * LMS space; alpha is not carried.
 */
#include "component/theme/oklab.hpp"

#include <algorithm>
#include <cmath>

namespace theme::oklab {
namespace {

float to_linear(float x) { return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f); }

// Negative input, which out-of-gamut colours can produce, takes the linear branch, so pow never
// sees a negative base.
float to_gamma(float x) {
    constexpr float inverse_gamma = 1.0f / 2.4f;
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, inverse_gamma) - 0.055f;
}

// std::clamp would let NaN through, so it is turned into 0 first.
float unit(float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }

}  // namespace

Lab rgb_to_oklab(float r, float g, float b) {
    const float lr = to_linear(r), lg = to_linear(g), lb = to_linear(b);
    const float l = std::cbrt(0.4122214708f * lr + 0.5363325363f * lg + 0.0514459929f * lb);
    const float m = std::cbrt(0.2119034982f * lr + 0.6806995451f * lg + 0.1073969566f * lb);
    const float s = std::cbrt(0.0883024619f * lr + 0.2817188376f * lg + 0.6299787005f * lb);
    return Lab{0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
               1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
               0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

platform::Rgba oklab_to_rgb(float L, float a, float b) {
    float l = L + 0.3963377774f * a + 0.2158037573f * b;
    float m = L - 0.1055613458f * a - 0.0638541728f * b;
    float s = L - 0.0894841775f * a - 1.2914855480f * b;
    // Cubing undoes the cube roots taken in rgb_to_oklab.
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    const float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
    const float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
    const float bl = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
    // Out-of-gamut channels are clipped one by one, so such a colour does not survive a round
    // trip; alpha is set to 1.
    return platform::Rgba{unit(to_gamma(r)), unit(to_gamma(g)), unit(to_gamma(bl)), 1.0f};
}

}  // namespace theme::oklab
