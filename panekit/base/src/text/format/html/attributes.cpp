// Attribute values of the HTML parser: style declarations, colours, sizes and
// local image paths.

#include "base/text/format/html.hpp"

#include "platform/color.hpp"
#include "text/gumbo_tree.hpp"
#include "platform/numbers.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace html {
namespace {

std::string_view trim(std::string_view text) { return rich_text_detail::trim_html_space(text); }

std::optional<float> finite_float(std::string_view text) {
    const auto value = platform::numbers::parse_f32(text);
    // The parser may return an infinity or a NaN, which would spread through the colour and size
    // arithmetic.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// The parts of "name(a, b, c)" when the text has that form with `count` parts.
std::optional<std::vector<float>> function_parts(std::string_view text, std::string_view name, std::size_t count) {
    // `name` includes the opening parenthesis, as in "rgb(". Since that cannot also be the closing
    // one, the text is at least one character longer than `name` and the subtraction below cannot
    // wrap.
    if (!text.starts_with(name) || !text.ends_with(')')) return std::nullopt;
    std::string_view inside = text.substr(name.size(), text.size() - name.size() - 1);
    std::vector<float> parts;
    while (true) {
        const std::size_t comma = inside.find(',');
        // When no comma is left, `comma` is npos and `substr` takes the whole rest as the last
        // part.
        const auto part = finite_float(trim(inside.substr(0, comma)));
        if (!part) return std::nullopt;
        parts.push_back(*part);
        if (comma == std::string_view::npos) break;
        inside.remove_prefix(comma + 1);
    }
    if (parts.size() != count) return std::nullopt;
    return parts;
}

// Returns -1 for anything else, so callers test the sign before they use the value.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects the digits without the "#" and accepts 3, 6 or 8 of them, the last pair of 8 being the
// alpha. Any other count, or a character that is not a hex digit, gives no colour.
std::optional<base::Hsla> parse_hash_color(std::string_view digits) {
    for (char c : digits) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    }
    std::vector<int> values;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        values.push_back(d);
    }
    const auto pair = [&](std::size_t i) { return static_cast<float>(values[i] * 16 + values[i + 1]); };
    if (values.size() == 3) {
        // Multiplying by 17 doubles the digit: "a" is 10, and 10 * 17 = 170 = 0xaa.
        return rgb_to_hsla(values[0] * 17 / 255.0f, values[1] * 17 / 255.0f, values[2] * 17 / 255.0f, 1.0f);
    }
    if (values.size() == 6) return rgb_to_hsla(pair(0) / 255.0f, pair(2) / 255.0f, pair(4) / 255.0f, 1.0f);
    if (values.size() == 8) {
        return rgb_to_hsla(pair(0) / 255.0f, pair(2) / 255.0f, pair(4) / 255.0f, pair(6) / 255.0f);
    }
    return std::nullopt;
}

}  // namespace

// Property names are lower-cased for lookup, while values keep their case: "Color: Red; width:
// 5px" gives "color" → "Red" and "width" → "5px". When a property is repeated, the last one wins.
std::map<std::string, std::string> parse_style(std::string_view style) {
    std::map<std::string, std::string> map;
    while (!style.empty()) {
        const std::size_t semicolon = style.find(';');
        const std::string_view piece = style.substr(0, semicolon);
        style = semicolon == std::string_view::npos ? std::string_view() : style.substr(semicolon + 1);
        const std::size_t colon = piece.find(':');
        // A piece without a colon is skipped, which also covers the empty piece between two
        // semicolons. Only the first colon splits, so a value may contain more.
        if (colon == std::string_view::npos) continue;
        map[platform::unicode::ascii_lower(trim(piece.substr(0, colon)))] = std::string(trim(piece.substr(colon + 1)));
    }
    return map;
}

// Expects channels from 0 to 1 and returns the hue on the same scale, not in degrees. For red 1,
// green 0, blue 0.5 the difference is 1, the hue (0 - 0.5) / 1 + 6 = 5.5 sixths, or about 0.917,
// the lightness 0.5 and the saturation 1.
base::Hsla rgb_to_hsla(float r, float g, float b, float a) {
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    float h = 0;
    float s = 0;
    const float l = (max + min) / 2;
    // A grey has no difference between its channels; hue and saturation stay 0, and the divisions
    // by `d` are avoided.
    if (std::fabs(d) >= epsilon) {
        if (std::fabs(max - r) < epsilon) {
            // Adding 6 when green is below blue keeps the hue from becoming negative.
            h = (g - b) / d + (g < b ? 6.0f : 0.0f);
        } else if (std::fabs(max - g) < epsilon) {
            h = (b - r) / d + 2;
        } else {
            h = (r - g) / d + 4;
        }
        h /= 6;
        s = l > 0.5f ? d / (2 - max - min) : d / (max + min);
    }
    return base::Hsla{h, s, l, a};
}

std::optional<base::Hsla> parse_css_color(std::string_view text) {
    text = trim(text);
    if (const auto parts = function_parts(text, "rgba(", 4)) {
        // The colour channels are written from 0 to 255, but the alpha is already a fraction, so
        // it is not divided.
        return rgb_to_hsla((*parts)[0] / 255, (*parts)[1] / 255, (*parts)[2] / 255, (*parts)[3]);
    }
    if (const auto parts = function_parts(text, "rgb(", 3)) {
        return rgb_to_hsla((*parts)[0] / 255, (*parts)[1] / 255, (*parts)[2] / 255, 1.0f);
    }
    if (text.starts_with('#')) return parse_hash_color(text.substr(1));
    return std::nullopt;
}

// Accepts "#" colours and four names in any case, but not the "rgb(" forms of `parse_css_color`.
// The names stand for fixed shades, so "blue" is 0x3B82F6 and not pure blue.
std::optional<base::Hsla> parse_mark_color(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.starts_with('#')) {
        const auto rgba = platform::parse_hex_color(text);
        if (!rgba) return std::nullopt;
        return rgba->to_hsla();
    }
    const std::string name = platform::unicode::ascii_lower(text);
    std::uint32_t rgb = 0;
    if (name == "blue") {
        rgb = 0x3B82F6;
    } else if (name == "black") {
        rgb = 0x000000;
    } else if (name == "white") {
        rgb = 0xFFFFFF;
    } else if (name == "yellow") {
        rgb = 0xFACC15;
    } else {
        return std::nullopt;
    }
    return platform::rgb_hex(rgb).to_hsla();
}

std::optional<base::DefiniteLength> parse_dimension(std::string_view text) {
    base::DefiniteLength length;
    // A number without a unit counts as pixels: "120" and "120px" give the same length. Repeated
    // suffixes are all removed.
    if (text.ends_with('%')) {
        while (text.ends_with('%')) text.remove_suffix(1);
        length.unit = base::DefiniteLength::Unit::Fraction;
    } else {
        while (text.ends_with("px")) text.remove_suffix(2);
        length.unit = base::DefiniteLength::Unit::Pixels;
    }
    // A size that is not a finite, non-negative number would reach layout.
    const auto value = finite_float(text);
    if (!value || *value < 0) return std::nullopt;
    // Percentages are stored as fractions, so "50%" becomes 0.5.
    length.value = length.unit == base::DefiniteLength::Unit::Fraction ? *value / 100 : *value;
    return length;
}

std::optional<std::string> resolve_local_image_path(std::string_view src) {
    if (src.starts_with("file://")) {
        std::string_view rest = src.substr(7);
        // The host is dropped only when it ends there, so "localhost/x" becomes "/x" but
        // "localhost2/x" is left whole.
        if (rest.starts_with("localhost") && (rest.size() == 9 || rest[9] == '/')) rest.remove_prefix(9);
        if (!rest.empty()) {
            std::string decoded;
            decoded.reserve(rest.size());
            for (std::size_t i = 0; i < rest.size(); ++i) {
                // A "%" without two hex digits after it is kept as a plain character, as in
                // "100%".
                if (rest[i] == '%' && i + 2 < rest.size() && hex_digit(rest[i + 1]) >= 0 &&
                    hex_digit(rest[i + 2]) >= 0) {
                    decoded += static_cast<char>(hex_digit(rest[i + 1]) * 16 + hex_digit(rest[i + 2]));
                    i += 2;
                } else {
                    decoded += rest[i];
                }
            }
            // Escapes that do not decode to UTF-8 are taken literally, and the undecoded text is
            // returned.
            if (!platform::unicode::is_valid_utf8(decoded)) return std::string(rest);
            // A NUL would cut the path short wherever it is handed to the system.
            if (decoded.find('\0') != std::string::npos) return std::nullopt;
            return decoded;
        }
    }
    if (src.starts_with('/')) return std::string(src);
    return std::nullopt;
}

// Looks only at the start of the first paragraph among the blocks. When a marker is found, it is
// cut from the text and the marks are moved to match; otherwise the blocks stay unchanged.
std::optional<bool> detect_checkbox_marker(std::vector<base::BlockNode>& blocks) {
    base::Paragraph* paragraph = nullptr;
    for (base::BlockNode& block : blocks) {
        if ((paragraph = block.get<base::Paragraph>())) break;
    }
    if (!paragraph || paragraph->children.empty()) return std::nullopt;
    base::InlineNode& run = paragraph->children.front();
    const std::string& text = *run.text;
    // Each of the markers below takes three bytes in UTF-8, so a shorter text cannot hold one.
    if (text.size() < 3) return std::nullopt;
    std::optional<bool> checked;
    if (text.starts_with("\u2611")) {
        checked = true;
    } else if (text.starts_with("\u2610") || text.starts_with("\u2612")) {
        checked = false;
    } else {
        return std::nullopt;
    }
    // One space after the marker goes with it: "☑ Buy" loses 4 bytes and leaves "Buy".
    const std::size_t removed = text.size() > 3 && text[3] == ' ' ? 4 : 3;
    // `text` refers to the string being replaced here, so anything needed from it has to be read
    // before this line.
    run.text = base::share_text(text.substr(removed));
    std::vector<base::RangeMark> kept;
    for (base::RangeMark mark : run.marks) {
        // With 4 bytes removed, a mark over 4 to 7 moves to 0 to 3, and one over 0 to 4 shrinks to
        // nothing and is dropped.
        mark.range.start = mark.range.start > removed ? mark.range.start - removed : 0;
        mark.range.end = mark.range.end > removed ? mark.range.end - removed : 0;
        if (mark.range.end > mark.range.start) kept.push_back(std::move(mark));
    }
    run.marks = std::move(kept);
    return checked;
}

}  // namespace html
