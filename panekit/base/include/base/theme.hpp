#pragma once
// The base layer's design tokens: colours, fonts and text styles, radius and
// spacing scales, shadows, scrollbar presets and timings, resize-handle
// colours and the light or dark mode. The component theme installs a complete
// record on every theme change; until then the built-in defaults apply.

#include "platform/color.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class App;
}

namespace base {

using platform::Background;
using platform::Hsla;

struct BoxShadow {
    Hsla color;
    float offset_x = 0;
    float offset_y = 0;
    float blur_radius = 0;
    float spread_radius = 0;
    bool inset = false;
    bool operator==(const BoxShadow&) const = default;
};

struct ShadowTokens {
    std::vector<BoxShadow> sm;
    std::vector<BoxShadow> md;
    std::vector<BoxShadow> lg;
    // One shadow per elevation in `color`.
    static ShadowTokens elevations(Hsla color);
};

struct TextStyleToken {
    float size = 16;
    float line_height = 24;
    float weight = 400;
    bool operator==(const TextStyleToken&) const = default;
};

struct TypographyTokens {
    // Shared, so a copy of the theme does not copy the names.
    std::shared_ptr<const std::string> font_family;
    std::shared_ptr<const std::string> mono_font_family;
    TextStyleToken xs, sm, body, lg, xl, code;
    static TypographyTokens defaults();
};

struct ColorTokens {
    Hsla background, foreground, popover, popover_foreground, primary, primary_foreground, secondary,
        secondary_foreground, muted, muted_foreground, accent, accent_foreground, danger, danger_foreground, border,
        input, ring, selection;
    static ColorTokens light();
    bool operator==(const ColorTokens&) const = default;
};

struct RadiusScale {
    float none = 0, sm = 3, md = 6, lg = 8, xl = 12, full = 9999;
    // From a base radius r and a large radius R; `full` is 0 when r is 0.
    static RadiusScale from(float r, float large);
    bool operator==(const RadiusScale&) const = default;
};

struct SpacingScale {
    float xxs = 2, xs = 4, sm = 8, md = 12, lg = 16, xl = 24, xxl = 32;
    bool operator==(const SpacingScale&) const = default;
};

struct SemanticThemeTokens {
    ShadowTokens shadows;
    TypographyTokens typography = TypographyTokens::defaults();
    ColorTokens colors = ColorTokens::light();
    RadiusScale radius;
    SpacingScale spacing;
};

struct ScrollbarTrackPreset {
    std::optional<Hsla> background;
    std::optional<Hsla> border_color;
    std::optional<float> thickness;
};

struct ScrollbarThumbPreset {
    std::optional<float> width;
    std::optional<float> inset;
    std::optional<float> radius;
    std::optional<float> min_length;
    std::optional<Background> fill;
};

template <class P>
struct ScrollbarPresets {
    P idle;
    P hover;
    P active;
};

enum class ThemeMode : std::uint8_t { Light, Dark };

// 0 while scrolling, 1 on hover, 2 always.
enum class ScrollbarShow : std::uint8_t { Scrolling = 0, Hover = 1, Always = 2 };

class Theme {
public:
    using Duration = std::chrono::nanoseconds;

    SemanticThemeTokens tokens;
    ScrollbarPresets<ScrollbarTrackPreset> scrollbar_track;
    ScrollbarPresets<ScrollbarThumbPreset> scrollbar_thumb;
    Duration scrollbar_hide_delay = std::chrono::seconds(2);
    Duration scrollbar_fade_in{0};
    Duration scrollbar_fade_out{0};
    Duration scrollbar_thumb_transition{0};
    bool scrollbar_slide = false;
    bool scrollbar_slide_on_thumb_hover = false;
    ScrollbarShow scrollbar_show = ScrollbarShow::Scrolling;
    std::optional<Hsla> resize_handle_color;
    std::optional<Hsla> resize_handle_active_color;
    ThemeMode mode = ThemeMode::Light;

    // A copy of the installed record, or the defaults when none is installed
    // (installing nothing).
    static Theme global(const platform::App& app);
    // The installed record for changing; installs the defaults first when absent.
    static Theme& global_mut(platform::App& app);

    // The resize handle's colours with their fallbacks.
    Hsla resize_handle() const { return resize_handle_color.value_or(tokens.colors.border); }
    Hsla resize_handle_active() const { return resize_handle_active_color.value_or(tokens.colors.ring); }
};

}  // namespace base
