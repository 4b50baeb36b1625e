/*
 * Turns palette JSON into a TintraColors value: black, white and the named families, each family
 * being a map from scale to colour. parse_palette hands the text to json::read, which works from
 * the records that the json_record overloads describe; family arrays go through deserialize, and
 * each colour's text goes through from_hsl_channel. default_colors parses the embedded palette
 * once per process and aborts if that fails, while parse_palette returns the error to its caller.
 */
#include "component/theme/color_scales.hpp"

#include "platform/numbers.hpp"
#include "theme/embedded.hpp"
#include "theme/fatal.hpp"
#include "platform/json.hpp"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace json = platform::json;

namespace theme {

const json::Record<TintraColor>& json_record(json::Tag<TintraColor>) {
    static const auto record = json::Record<TintraColor>("TintraColor")
                                   .field("scale", &TintraColor::scale)
                                   .field("hsla", &TintraColor::hsla, color_scales::from_hsl_channel)
                                   .alias("hslChannel")
                                   .required();
    return record;
}

namespace color_scales {

// Reads three numbers separated by whitespace, hue in degrees, then saturation and lightness in
// percent: '210 40% 98%' becomes about 0.583, 0.4 and 0.98 with alpha 1. `out` is written only
// after all three parse, so a failure leaves it untouched.
bool from_hsl_channel(json::Reader& reader, platform::Hsla& out) {
    std::string text;
    if (!reader.read_string(text)) return false;
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!rest.empty()) {
        while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
        if (rest.empty()) break;
        std::size_t end = 0;
        while (end < rest.size() && !is_space(rest[end])) ++end;
        parts.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    if (parts.size() != 3) return reader.fail("expected hslChannel has 3 parts, e.g: '210 40% 98%'");
    float v[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The percent sign is optional and dropped from any part, so '40' and '40%' read the same;
        // ranges are not checked here.
        std::string_view p = parts[i];
        while (!p.empty() && p.back() == '%') p.remove_suffix(1);
        auto n = platform::numbers::parse_f32(p);
        if (!n || !std::isfinite(*n)) return reader.fail("failed to parse number");
        v[i] = *n;
    }
    out = platform::hsla(v[0] / 360.0f, v[1] / 100.0f, v[2] / 100.0f, 1.0f);
    return true;
}

bool deserialize(json::Reader& reader, ColorScale& out) {
    std::vector<TintraColor> entries;
    if (!reader.read(entries)) return false;
    // Clearing waits until the whole array has been read, so a failed read leaves the old map. A
    // scale listed twice keeps its last entry.
    out.clear();
    for (const auto& e : entries) out[e.scale] = e;
    return true;
}

}  // namespace color_scales

const json::Record<TintraColors>& json_record(json::Tag<TintraColors>) {
    using C = TintraColors;
    static const auto record = [] {
        auto r = json::Record<C>("TintraColors");
        r.field("black", &C::black).required().field("white", &C::white).required();
        const std::pair<const char*, ColorScale C::*> families[] = {
            {"slate", &C::slate},     {"gray", &C::gray},     {"zinc", &C::zinc},       {"neutral", &C::neutral},
            {"stone", &C::stone},     {"red", &C::red},       {"orange", &C::orange},   {"amber", &C::amber},
            {"yellow", &C::yellow},   {"lime", &C::lime},     {"green", &C::green},     {"emerald", &C::emerald},
            {"teal", &C::teal},       {"cyan", &C::cyan},     {"sky", &C::sky},         {"blue", &C::blue},
            {"indigo", &C::indigo},   {"violet", &C::violet}, {"purple", &C::purple},   {"fuchsia", &C::fuchsia},
            {"pink", &C::pink},       {"rose", &C::rose},
        };
        // Each family is required, so a palette lacking even one fails to parse.
        for (const auto& [name, member] : families) r.field(name, member, color_scales::deserialize).required();
        return r;
    }();
    return record;
}

platform::Result<TintraColors> parse_palette(std::string_view text) { return json::read<TintraColors>(text); }

const TintraColors& default_colors() {
    // A function-local static is built once, and concurrent first callers wait for it.
    static const TintraColors colors = [] {
        auto read = parse_palette(embedded::palette_json());
        if (!read.ok()) detail::fatal("failed to parse default-colors.json: " + read.error().full_message());
        return std::move(read).value();
    }();
    return colors;
}

}  // namespace theme
