// The base layer's tokens derived from the active component theme.

#include "component/theme/theme.hpp"
#include "scrollbar_timing.hpp"

#include <chrono>
#include <memory>

namespace theme {

// Overwrites all the timing fields, so earlier values in base do not survive. Besides
// scrollbar_show itself, show affects only the slide on thumb hover.
void write_scrollbar_timing(base::Theme& base, base::ScrollbarShow show) {
    using namespace std::chrono_literals;
    base.scrollbar_hide_delay = 2s;
    base.scrollbar_fade_in = 300ms;
    base.scrollbar_fade_out = 500ms;
    base.scrollbar_thumb_transition = 300ms;
    base.scrollbar_slide = false;
    // True for Always alone; the other modes switch it off.
    base.scrollbar_slide_on_thumb_hover = show == base::ScrollbarShow::Always;
    base.scrollbar_show = show;
}

}  // namespace theme

namespace component {

// Starts from the base defaults and replaces the font families and two sizes. The names are copied
// into new shared strings, so the tokens do not depend on this theme's lifetime.
base::TypographyTokens Theme::typography_tokens() const {
    base::TypographyTokens t = base::TypographyTokens::defaults();
    t.font_family = std::make_shared<const std::string>(font_family);
    t.mono_font_family = std::make_shared<const std::string>(mono_font_family);
    // Only the sizes follow the theme; line heights and weights keep the defaults.
    t.body.size = font_size;
    t.code.size = mono_font_size;
    return t;
}

base::SemanticThemeTokens Theme::semantic_tokens() const {
    base::SemanticThemeTokens s;
    const theme::ThemeColor& c = colors;
    // Filled by position, so the order must match the field order of ColorTokens. Swapping two
    // entries would still compile and just show the wrong colours.
    s.colors = base::ColorTokens{
        c.background,         c.foreground,         c.popover_background,   c.popover_foreground,
        c.primary_background, c.primary_foreground, c.secondary_background, c.secondary_foreground,
        c.muted_background,   c.muted_foreground,   c.accent_background,    c.accent_foreground,
        c.danger_background,  c.danger_foreground,  c.border,               c.input_border,
        c.ring,               c.selection_background,
    };
    s.typography = typography_tokens();
    // With shadows turned off, s.shadows stays as it was default-constructed.
    if (shadow) {
        // Takes the colour channels of the theme's transparent colour and raises only the alpha,
        // to 0.18.
        platform::Hsla shade = transparent;
        shade.a = 0.18f;
        s.shadows = base::ShadowTokens::elevations(shade);
    }
    s.radius = base::RadiusScale::from(radius, radius_lg);
    // The spacing steps are fixed and do not follow the theme, unlike the radius scale above.
    s.spacing = base::SpacingScale{2, 4, 8, 12, 16, 24, 32};
    return s;
}

// Derives the whole base theme anew from this one: tokens first, then scrollbars and resize
// handles. Nothing is cached, so a changed component theme needs another call.
base::Theme Theme::base_theme() const {
    base::Theme b;
    b.tokens = semantic_tokens();
    for (base::ScrollbarTrackPreset* track : {&b.scrollbar_track.idle, &b.scrollbar_track.hover, &b.scrollbar_track.active})
        track->background = colors.scrollbar_background;
    // Of the three track states, only the active one gets a border colour here.
    b.scrollbar_track.active.border_color = colors.border;
    for (base::ScrollbarThumbPreset* thumb : {&b.scrollbar_thumb.idle, &b.scrollbar_thumb.hover, &b.scrollbar_thumb.active})
        thumb->radius = radius;
    b.scrollbar_thumb.idle.fill = tokens.scrollbar_thumb_background.background;
    b.scrollbar_thumb.hover.fill = tokens.scrollbar_thumb_hover_background.background;
    // Dragging uses the same fill as hovering, so the thumb does not change colour when it is
    // pressed.
    b.scrollbar_thumb.active.fill = tokens.scrollbar_thumb_hover_background.background;
    theme::write_scrollbar_timing(b, scrollbar_show);
    b.resize_handle_color = colors.border;
    b.resize_handle_active_color = colors.drag_border;
    // Whatever is not dark maps to Light.
    b.mode = mode == ThemeMode::dark ? base::ThemeMode::Dark : base::ThemeMode::Light;
    return b;
}

}  // namespace component
