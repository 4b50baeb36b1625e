#pragma once
// Colours of the UI layer: HSLA (what themes and widgets hold) and RGBA
// (gamma-encoded sRGB, what painting uses), the hex colour reader, and
// backgrounds that are either a solid colour or a two-stop linear gradient.
//
// Every component is a float in 0..1; hue is in turns (0.5 is 180 degrees).
// The constructors hsla() and rgba() clamp, and turn NaN into 0, so a colour
// built through them is always paintable.

#include "platform/result.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct Rgba;

struct Hsla {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
    float a = 0.0f;

    bool operator==(const Hsla&) const = default;

    Rgba to_rgba() const;
    // Alpha times `factor`, clamped to 0..1.
    Hsla opacity(float factor) const;
    // `above` laid over this colour through RGB, keeping this colour's alpha; an
    // opaque `above` is returned as it is, a fully transparent one changes nothing.
    Hsla blend(Hsla above) const;
    bool is_transparent() const { return a <= 0.0f; }
    bool is_opaque() const { return a >= 1.0f; }
};

struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    bool operator==(const Rgba&) const = default;

    Hsla to_hsla() const;
    // 0xRRGGBBAA with every channel rounded to the nearest step.
    std::uint32_t to_u32() const;
};

// Clamping constructors.
Hsla hsla(float h, float s, float l, float a);
Rgba rgba(float r, float g, float b, float a);
// From 0xRRGGBB (opaque) and 0xRRGGBBAA.
Rgba rgb_hex(std::uint32_t rgb);
Rgba rgba_hex(std::uint32_t rgba);

Hsla black();
Hsla white();
Hsla transparent_black();
Hsla transparent_white();

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa", digits of either case; trailing
// white space is ignored. In the short forms a digit d stands for d*17; without
// an alpha part the colour is opaque.
Result<Rgba> parse_hex_color(std::string_view text);

// One end of a linear gradient: a colour and where it sits (0 start, 1 end).
struct ColorStop {
    Hsla color;
    float percentage = 0.0f;

    bool operator==(const ColorStop&) const = default;
};

// A two-stop linear gradient. The angle is in degrees: 0 points up, 90 right,
// 180 down, 270 left. Colours are interpolated in sRGB.
struct LinearGradient {
    float angle = 180.0f;
    ColorStop from;
    ColorStop to;

    bool operator==(const LinearGradient&) const = default;

    // The colour at position t (0..1) along the gradient's direction: the first
    // stop's colour before it, the second's after it, sRGB interpolation between.
    Rgba color_at(float t) const;
};

LinearGradient linear_gradient(float angle, ColorStop from, ColorStop to);

// What a quad is filled with.
class Background {
public:
    Background() : Background(transparent_black()) {}
    Background(Hsla color) : solid_(color), is_gradient_(false) {}
    Background(LinearGradient gradient) : gradient_(gradient), is_gradient_(true) {}

    bool is_solid() const { return !is_gradient_; }
    bool is_gradient() const { return is_gradient_; }
    // The colour of a solid background; nothing for a gradient.
    std::optional<Hsla> solid() const;
    std::optional<LinearGradient> gradient() const;
    // Every colour's alpha times `factor`.
    Background opacity(float factor) const;
    // True when nothing of it would show.
    bool is_transparent() const;

    bool operator==(const Background& other) const;

private:
    Hsla solid_;
    LinearGradient gradient_;
    bool is_gradient_ = false;
};

}  // namespace platform
