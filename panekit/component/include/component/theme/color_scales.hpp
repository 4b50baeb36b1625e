#pragma once
// The colour palette: black, white and 22 families of 11 steps (50 lightest to
// 950 darkest), read once from the embedded palette file.

#include "platform/color.hpp"
#include "platform/json_fwd.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace theme {

struct TintraColor {
    std::uint64_t scale = 0;  // 0 where the file gives no step
    platform::Hsla hsla;
};

using ColorScale = std::unordered_map<std::uint64_t, TintraColor>;

struct TintraColors {
    TintraColor black;
    TintraColor white;
    ColorScale slate, gray, zinc, neutral, stone, red, orange, amber, yellow, lime, green, emerald, teal, cyan, sky,
        blue, indigo, violet, purple, fuchsia, pink, rose;
};

// Reads a palette file text.
platform::Result<TintraColors> parse_palette(std::string_view text);

// The embedded palette, built on first use (thread-safe) and never changed.
// A damaged embedded file ends the program ("failed to parse default-colors.json").
const TintraColors& default_colors();

namespace color_scales {
// Field reader of an entry's colour: "210 40% 98%" (hue in degrees, saturation
// and lightness in per cent).
bool from_hsl_channel(platform::json::Reader& reader, platform::Hsla& out);
// Field reader of a family: an array of entries keyed by step; a repeated step
// replaces the earlier entry.
bool deserialize(platform::json::Reader& reader, ColorScale& out);
}  // namespace color_scales

}  // namespace theme
