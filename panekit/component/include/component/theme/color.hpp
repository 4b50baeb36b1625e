#pragma once
// Colour values of theme files and the colour arithmetic widgets share.
//
// A colour value is a hex colour ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa") or a
// palette colour: a family name, an optional step and an optional opacity
// ("red", "Blue-600", "gray-200/50", "black/20"). A background may also be a
// linear gradient: "linear-gradient(135deg, #000, red-500 80%)".
//
// Values are read exactly as given (not trimmed). Numbers that are not finite
// ("nan", "inf") are refused wherever a number is read.

#include "platform/color.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <string_view>

namespace theme {

// The palette families a colour value can name, in palette order.
enum class ColorName : std::uint8_t {
    white, black, neutral, gray, red, orange, amber, yellow, lime, green, emerald,
    teal, cyan, sky, blue, indigo, violet, purple, fuchsia, pink, rose,
};

// Case-insensitive; "Invalid color name" for anything else (including the
// palette's slate, zinc and stone, which have no name here).
platform::Result<ColorName> color_name_try_from(std::string_view name);
std::string_view color_name_str(ColorName name);

// The palette colour of `name` at `step`; white and black ignore the step, and a
// step the family lacks gives its 500. Builds the palette on first use.
platform::Hsla scale(ColorName name, std::uint64_t step);

// One colour value: a hex colour or a palette colour.
platform::Result<platform::Hsla> try_parse_color(std::string_view text);

// What parse_linear_gradient reads: the angle in degrees (0 up, 90 right) and
// the two stops.
struct GradientDescription {
    float angle = 180.0f;
    platform::ColorStop from;
    platform::ColorStop to;

    platform::LinearGradient to_linear_gradient() const { return platform::linear_gradient(angle, from, to); }
};

platform::Result<GradientDescription> parse_linear_gradient(std::string_view text);
// One stop ("red-500 20%"); `default_position` when it gives none. Positions
// are clamped to 0..1.
platform::Result<platform::ColorStop> parse_linear_color_stop(std::string_view text, float default_position);

// Mixes two colours in OKLab, premultiplied by alpha. `factor` (clamped to 0..1)
// weights `self`: 1 gives `self`, 0 gives `other`. Allocates nothing.
platform::Hsla mix_oklab(platform::Hsla self, platform::Hsla other, float factor);

}  // namespace theme
