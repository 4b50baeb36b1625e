/*
 * Converts colours between HSL, RGB and packed or written hex, and works out gradients and
 * backgrounds. Components run from 0 to 1, and unit brings stray values back into that range.
 * Blending and gradient sampling go through RGB, since mixing hues directly would pass through
 * unrelated colours. A Background acts as either a solid colour or a gradient, and its methods
 * look only at the active one.
 */
#include "platform/color.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {
namespace {

// NaN is tested first because std::clamp would pass it through.
float unit(float x) {
    if (std::isnan(x)) return 0.0f;
    return std::clamp(x, 0.0f, 1.0f);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

Hsla hsla(float h, float s, float l, float a) { return Hsla{unit(h), unit(s), unit(l), unit(a)}; }
Rgba rgba(float r, float g, float b, float a) { return Rgba{unit(r), unit(g), unit(b), unit(a)}; }

Rgba rgba_hex(std::uint32_t v) {
    return Rgba{static_cast<float>((v >> 24) & 0xff) / 255.0f, static_cast<float>((v >> 16) & 0xff) / 255.0f,
                static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}
// Shifts the colour up and fills in full alpha: 0x336699 becomes 0x336699ff. Anything above the
// low 24 bits is lost.
Rgba rgb_hex(std::uint32_t v) { return rgba_hex((v << 8) | 0xffu); }

Hsla black() { return Hsla{0, 0, 0, 1}; }
Hsla white() { return Hsla{0, 0, 1, 1}; }
Hsla transparent_black() { return Hsla{0, 0, 0, 0}; }
// Differs from transparent_black only in lightness, but that shows in color_at: halfway from white
// to this the colour is still white, while towards transparent black it is grey.
Hsla transparent_white() { return Hsla{0, 0, 1, 0}; }

Rgba Hsla::to_rgba() const {
    // c is the spread between the strongest and weakest channel, x the middle channel and m the
    // amount added to all three. Hue 0.25 at full saturation and lightness 0.5 gives c = 1, sector
    // 1.5, x = 0.5 and m = 0, so RGB (0.5, 1, 0).
    const float hh = unit(h), ss = unit(s), ll = unit(l);
    const float c = (1.0f - std::fabs(2.0f * ll - 1.0f)) * ss;
    const float sector = hh * 6.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(sector, 2.0f) - 1.0f));
    const float m = ll - c / 2.0f;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(std::floor(sector))) {
    case 0:
    case 6: r = c, g = x, b = 0; break;  // hue 1.0 is red again
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: r = c, g = 0, b = x; break;
    }
    return rgba(r + m, g + m, b + m, a);
}

Hsla Rgba::to_hsla() const {
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    float s = 0.0f;
    // Black and white would divide by zero here, so they keep saturation 0.
    if (l != 0.0f && l != 1.0f) s = l < 0.5f ? d / (2.0f * l) : d / (2.0f - 2.0f * l);
    float h = 0.0f;
    // Greys have no hue and get 0, so a hue set on a grey doesn't survive a round trip through
    // RGB.
    if (d != 0.0f) {
        if (mx == r) {
            float k = std::fmod((g - b) / d, 6.0f);
            // fmod keeps the sign, so reds that lean to blue come out negative: (1, 0, 0.5) gives
            // -0.5, which becomes 5.5 and a hue of about 0.917.
            if (k < 0.0f) k += 6.0f;
            h = k / 6.0f;
        } else if (mx == g) {
            h = ((b - r) / d + 2.0f) / 6.0f;
        } else {
            h = ((r - g) / d + 4.0f) / 6.0f;
        }
    }
    return hsla(h, s, l, a);
}

std::uint32_t Rgba::to_u32() const {
    // Rounds to nearest, so 0.5 gives 128, and a value from rgba_hex packs back to the same
    // number.
    auto byte = [](float x) { return static_cast<std::uint32_t>(std::lround(unit(x) * 255.0f)); };
    return (byte(r) << 24) | (byte(g) << 16) | (byte(b) << 8) | byte(a);
}

Hsla Hsla::opacity(float factor) const {
    Hsla out = *this;
    out.a = unit(a * factor);
    return out;
}

Hsla Hsla::blend(Hsla above) const {
    // An opaque colour simply covers; a transparent one leaves this colour as it is.
    if (above.a >= 1.0f) return above;
    // Written as a negation so that a NaN alpha also leaves this colour unchanged.
    if (!(above.a > 0.0f)) return *this;
    const float t = above.a;
    const Rgba lo = to_rgba();
    const Rgba hi = above.to_rgba();
    // The result keeps the alpha of the colour below: white at alpha 0.25 over opaque black gives
    // an opaque grey of 0.25.
    return Rgba{lerp(lo.r, hi.r, t), lerp(lo.g, hi.g, t), lerp(lo.b, hi.b, t), lo.a}.to_hsla();
}

Result<Rgba> parse_hex_color(std::string_view text) {
    std::string_view s = text;
    // Only trailing whitespace is dropped; leading whitespace fails the test for '#'.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r' ||
                          s.back() == '\f' || s.back() == '\v'))
        s.remove_suffix(1);
    auto fail = [&] { return Error("invalid hex color \"" + std::string(text) + "\": expected #rgb, #rgba, #rrggbb or #rrggbbaa"); };
    if (s.empty() || s.front() != '#') return fail();
    s.remove_prefix(1);
    if (s.size() != 3 && s.size() != 4 && s.size() != 6 && s.size() != 8) return fail();
    int digits[8] = {};
    for (std::size_t i = 0; i < s.size(); ++i) {
        digits[i] = hex_digit(s[i]);
        if (digits[i] < 0) return fail();
    }
    // Alpha starts at 255, so the forms without an alpha digit are opaque.
    int channel[4] = {0, 0, 0, 255};
    const bool short_form = s.size() <= 4;
    const std::size_t count = short_form ? s.size() : s.size() / 2;
    // Multiplying by 17 doubles a digit: 8 becomes 0x88, or 136, the same as writing 88 in the
    // long form.
    for (std::size_t i = 0; i < count; ++i)
        channel[i] = short_form ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
    return Rgba{channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, channel[3] / 255.0f};
}

LinearGradient linear_gradient(float angle, ColorStop from, ColorStop to) { return LinearGradient{angle, from, to}; }

Rgba LinearGradient::color_at(float t) const {
    const Rgba a = from.color.to_rgba();
    const Rgba b = to.color.to_rgba();
    const float start = unit(from.percentage);
    const float end = unit(to.percentage);
    // The order of these two tests protects the division. If the stops coincide or are reversed,
    // each t past start is also at or past end, so the colour switches at start without a blend.
    if (std::isnan(t) || t <= start) return a;
    if (t >= end) return b;
    const float k = (t - start) / (end - start);  // end > start here
    return Rgba{lerp(a.r, b.r, k), lerp(a.g, b.g, k), lerp(a.b, b.b, k), lerp(a.a, b.a, k)};
}

// Exactly one of solid and gradient returns a value, so a caller that finds no gradient can count
// on a solid colour.
std::optional<Hsla> Background::solid() const {
    if (is_gradient_) return std::nullopt;
    return solid_;
}

std::optional<LinearGradient> Background::gradient() const {
    if (!is_gradient_) return std::nullopt;
    return gradient_;
}

Background Background::opacity(float factor) const {
    if (!is_gradient_) return Background(solid_.opacity(factor));
    LinearGradient g = gradient_;
    g.from.color = g.from.color.opacity(factor);
    g.to.color = g.to.color.opacity(factor);
    return Background(g);
}

bool Background::is_transparent() const {
    if (!is_gradient_) return solid_.is_transparent();
    // One visible end is enough to make the gradient worth painting, so both must be transparent.
    return gradient_.from.color.is_transparent() && gradient_.to.color.is_transparent();
}

bool Background::operator==(const Background& other) const {
    if (is_gradient_ != other.is_gradient_) return false;
    // Only the active member is compared; whatever the other one holds makes no difference.
    return is_gradient_ ? gradient_ == other.gradient_ : solid_ == other.solid_;
}

}  // namespace platform
