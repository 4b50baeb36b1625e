/*
 * Reads colours and two-stop linear gradients from text, looks up palette shades and mixes
 * colours. A gradient string is cut into arguments; an optional first one goes to parse_angle, and
 * the two stops go through parse_linear_color_stop, which relies on try_parse_color for the colour
 * itself. Named colours end in scale, which reads the default palette. Failures travel back as a
 * Result error, so a caller never gets a half-parsed gradient.
 */
#include "component/theme/color.hpp"

#include "component/theme/color_scales.hpp"
#include "component/theme/oklab.hpp"
#include "platform/numbers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using platform::Error;
using platform::Hsla;
using platform::Result;

namespace theme {
namespace {

// The position of a name is the numeric value of its ColorName, as both lookups below cast between
// the two. Reordering either list alone would silently return wrong colours.
constexpr std::array<std::string_view, 21> kColorNames = {
    "white", "black", "neutral", "gray",  "red",    "orange", "amber",  "yellow", "lime",    "green", "emerald",
    "teal",  "cyan",  "sky",     "blue",  "indigo", "violet", "purple", "fuchsia", "pink", "rose",
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Changes A to Z only and ignores the locale; other bytes, such as those of UTF-8 letters, pass
// through as they are.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Returns a view into the input, so the caller's text must outlive the result.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Splits at runs of whitespace and yields no empty words, so blank input gives an empty list. The
// words are views into s.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
        if (s.empty()) return out;
        std::size_t end = 0;
        while (end < s.size() && !is_space(s[end])) ++end;
        out.push_back(s.substr(0, end));
        s.remove_prefix(end);
    }
}

// Only finite numbers: "nan" or "inf" would poison every colour derived from them.
Result<float> read_float(std::string_view text) {
    auto v = platform::numbers::parse_f32(text);
    if (!v || !std::isfinite(*v)) return Error("invalid number \"" + std::string(text) + "\"");
    return *v;
}

// The switch has no default label, so a compiler can warn when a new ColorName is left out.
const ColorScale& family(const TintraColors& p, ColorName name) {
    switch (name) {
    case ColorName::neutral: return p.neutral;
    case ColorName::gray: return p.gray;
    case ColorName::red: return p.red;
    case ColorName::orange: return p.orange;
    case ColorName::amber: return p.amber;
    case ColorName::yellow: return p.yellow;
    case ColorName::lime: return p.lime;
    case ColorName::green: return p.green;
    case ColorName::emerald: return p.emerald;
    case ColorName::teal: return p.teal;
    case ColorName::cyan: return p.cyan;
    case ColorName::sky: return p.sky;
    case ColorName::blue: return p.blue;
    case ColorName::indigo: return p.indigo;
    case ColorName::violet: return p.violet;
    case ColorName::purple: return p.purple;
    case ColorName::fuchsia: return p.fuchsia;
    case ColorName::pink: return p.pink;
    case ColorName::rose: return p.rose;
    case ColorName::white:
    case ColorName::black: break;
    }
    return p.neutral;  // not reached: white and black are handled by the caller
}

}  // namespace

// Ignores ASCII case, so "Red" and "red" both match, but surrounding spaces are not removed.
Result<ColorName> color_name_try_from(std::string_view name) {
    for (std::size_t i = 0; i < kColorNames.size(); ++i)
        if (iequals(name, kColorNames[i])) return static_cast<ColorName>(i);
    return Error("Invalid color name");
}

// The index is not checked, so name must be one of the listed enumerators.
std::string_view color_name_str(ColorName name) { return kColorNames[static_cast<std::size_t>(name)]; }

// White and black are single colours and ignore the step. For the others a step the family lacks
// falls back to 500, so 123 gives the 500 shade, and transparent black is the last resort.
Hsla scale(ColorName name, std::uint64_t step) {
    const TintraColors& palette = default_colors();
    if (name == ColorName::white) return palette.white.hsla;
    if (name == ColorName::black) return palette.black.hsla;
    const ColorScale& f = family(palette, name);
    auto it = f.find(step);
    if (it == f.end()) it = f.find(500);
    return it == f.end() ? platform::transparent_black() : it->second.hsla;
}

// Accepts a hex colour starting with '#', or a name with an optional step and opacity, as in
// "red-500/50". Text is not trimmed here, so callers must strip spaces first.
Result<Hsla> try_parse_color(std::string_view text) {
    if (text.empty()) return Error("Empty color name");
    if (text.front() == '#') {
        auto rgba = platform::parse_hex_color(text);
        if (!rgba.ok()) return rgba.error();
        return rgba->to_hsla();
    }

    enum class Part { name, step, opacity } part = Part::name;
    std::string name, step, opacity;
    bool has_opacity = false;
    // Parts only move forward. "red/50" goes straight from name to opacity, and a '-' after the
    // slash belongs to the number, so "red/-5" has the opacity text "-5".
    for (char c : text) {
        if (part == Part::name && c == '-') {
            part = Part::step;
        } else if ((part == Part::name || part == Part::step) && c == '/') {
            part = Part::opacity;
            has_opacity = true;
        } else {
            (part == Part::name ? name : part == Part::step ? step : opacity) += c;
        }
    }

    // Used when the step is missing, empty or not a number, so "red" and "red-500" give the same
    // colour.
    std::uint64_t step_value = 500;
    if (!step.empty()) {
        if (auto s = platform::numbers::parse_u64(step)) step_value = *s;
    }
    std::optional<float> opacity_value;
    if (has_opacity) {
        opacity_value = platform::numbers::parse_f32(opacity);
    }
    if (name.empty()) return Error("Empty color name");
    auto color_name = color_name_try_from(name);
    if (!color_name.ok()) return color_name.error();
    Hsla color = scale(*color_name, step_value);
    if (opacity_value) {
        // A non-finite opacity would make the alpha NaN: refused like one above 100.
        if (!std::isfinite(*opacity_value) || *opacity_value > 100.0f) return Error("Invalid color opacity");
        // Scales the palette colour's own alpha rather than replacing it: 50 multiplies it by 0.5.
        // Negative values clamp to 0.
        color.a *= std::clamp(*opacity_value / 100.0f, 0.0f, 1.0f);
    }
    return color;
}

// Reads a colour with an optional trailing percentage: "red-500 25%" gives position 0.25. Without
// a percentage the stop sits at default_position.
Result<platform::ColorStop> parse_linear_color_stop(std::string_view text, float default_position) {
    std::vector<std::string_view> parts = words(trim(text));
    float position = default_position;
    if (!parts.empty() && parts.back().ends_with('%')) {
        std::string_view number = parts.back();
        number.remove_suffix(1);
        auto value = read_float(number);
        if (!value.ok()) return value.error();
        position = *value / 100.0f;
        // Removes the percentage so that the words left over hold only the colour.
        parts.pop_back();
    }
    std::string color_text;
    // Joins the words with single spaces. Extra words therefore stay in the text and make the
    // colour lookup fail instead of being dropped.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) color_text += ' ';
        color_text += parts[i];
    }
    if (color_text.empty()) return Error("Expected color in linear-gradient color stop");
    auto color = try_parse_color(color_text);
    if (!color.ok()) return color.error();
    // A percentage outside the range is pulled in, not refused: 150% becomes 1.
    return platform::ColorStop{*color, std::clamp(position, 0.0f, 1.0f)};
}

namespace {

// Returns degrees from 0 upwards, with 0 pointing to the top and 90 to the right. Works on a
// lower-cased copy, so error messages show the argument in lower case.
Result<float> parse_angle(std::string_view argument) {
    const std::string arg = lower(argument);
    std::string_view a = arg;
    if (a.ends_with("deg")) {
        auto degrees = read_float(trim(a.substr(0, a.size() - 3)));
        if (!degrees.ok()) return degrees.error();
        // fmod keeps the sign, hence the correction below: -90 becomes 270, while 450 becomes 90.
        float angle = std::fmod(*degrees, 360.0f);
        if (angle < 0.0f) angle += 360.0f;
        return angle == 0.0f ? 0.0f : angle;  // no negative zero
    }
    if (a.starts_with("to ")) {
        const std::string_view rest = a.substr(3);
        bool top = false, right = false, bottom = false, left = false;
        for (std::string_view w : words(rest)) {
            if (w == "top") top = true;
            else if (w == "right") right = true;
            else if (w == "bottom") bottom = true;
            else if (w == "left") left = true;
            else return Error("Unsupported linear-gradient direction: " + std::string(rest));
        }
        // One bit per side makes word order and repeats irrelevant: "to top right" and "to right
        // top" both give 3, which is 45 degrees. Opposite sides such as top and bottom give 5 and
        // end in the error.
        const int set = (top ? 1 : 0) | (right ? 2 : 0) | (bottom ? 4 : 0) | (left ? 8 : 0);
        switch (set) {
        case 1: return 0.0f;
        case 2: return 90.0f;
        case 4: return 180.0f;
        case 8: return 270.0f;
        case 1 | 2: return 45.0f;
        case 4 | 2: return 135.0f;
        case 4 | 8: return 225.0f;
        case 1 | 8: return 315.0f;
        default: return Error("Unsupported linear-gradient direction: " + std::string(rest));
        }
    }
    return Error("Unsupported linear-gradient angle: " + arg);
}

}  // namespace

// Takes an optional direction followed by two colour stops. The prefix is matched without regard
// to case, and space around the whole text is ignored.
Result<GradientDescription> parse_linear_gradient(std::string_view text) {
    const std::string_view s = trim(text);
    constexpr std::string_view prefix = "linear-gradient(";
    if (s.size() < prefix.size() + 1 || !iequals(s.substr(0, prefix.size()), prefix) || !s.ends_with(')'))
        return Error("Unsupported background value");
    const std::string_view inner = s.substr(prefix.size(), s.size() - prefix.size() - 1);

    std::vector<std::string_view> args;
    // Commas split arguments only at depth 0, so a comma inside nested parentheses stays within
    // its argument. A stray ')' cannot take the depth below 0.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '(') ++depth;
        else if (c == ')') depth = std::max(0, depth - 1);
        else if (c == ',' && depth == 0) {
            args.push_back(trim(inner.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last argument has no comma after it. Empty parentheses thus give one empty argument,
    // which fails the count check below.
    args.push_back(trim(inner.substr(start)));

    GradientDescription out;
    std::string_view first, second;
    if (args.size() == 2) {
        // With no direction given, the gradient runs downwards, the same as "to bottom".
        out.angle = 180.0f;
        first = args[0];
        second = args[1];
    } else if (args.size() == 3) {
        auto angle = parse_angle(args[0]);
        if (!angle.ok()) return angle.error();
        out.angle = *angle;
        first = args[1];
        second = args[2];
    } else {
        return Error("Expected linear-gradient with two color stops, e.g. linear-gradient(135deg, #000, #fff)");
    }
    // Stops without a percentage default to the two ends: 0 for the first and 1 for the second.
    auto from = parse_linear_color_stop(first, 0.0f);
    if (!from.ok()) return from.error();
    auto to = parse_linear_color_stop(second, 1.0f);
    if (!to.ok()) return to.error();
    out.from = *from;
    out.to = *to;
    return out;
}

// factor is the share of self: 1 gives self, 0 gives other, and NaN counts as 0.
Hsla mix_oklab(Hsla self, Hsla other, float factor) {
    const float t = std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f);
    const float u = 1.0f - t;
    const float alpha = t * self.a + u * other.a;
    // Two fully transparent inputs, or a weight of 0 on the only visible one, would otherwise
    // divide by zero below.
    if (alpha == 0.0f) return Hsla{0, 0, 0, 0};
    const platform::Rgba a = self.to_rgba();
    const platform::Rgba b = other.to_rgba();
    const oklab::Lab la = oklab::rgb_to_oklab(a.r, a.g, a.b);
    const oklab::Lab lb = oklab::rgb_to_oklab(b.r, b.g, b.b);
    // Weights each colour by its alpha, so a transparent one adds no tint. With factor 0.5, an
    // opaque self and a fully transparent other, wa is 0.5, wb is 0 and alpha is 0.5: the result
    // is self's colour at half alpha.
    const float wa = t * self.a, wb = u * other.a;
    const platform::Rgba mixed = oklab::oklab_to_rgb((wa * la.l + wb * lb.l) / alpha, (wa * la.a + wb * lb.a) / alpha,
                                                     (wa * la.b + wb * lb.b) / alpha);
    Hsla out = mixed.to_hsla();
    // The conversion from mixed carries no blended alpha, so it is set here.
    out.a = alpha;
    return out;
}

}  // namespace theme
