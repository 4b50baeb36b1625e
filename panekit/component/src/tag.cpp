/*
 * Draws a tag as a small bordered flex box around its children. Rendering asks colors for a
 * background, text and border colour that fit the variant, the outline flag and the active theme,
 * then derives padding and radius from the size. The caller's own style is merged in last, so it
 * can override these defaults. Fixed variants take their colours from theme fields, while the
 * Color kind computes them from a colour family and the theme mode.
 */
#include "component/tag.hpp"

#include "component/theme/theme.hpp"
#include "platform/div.hpp"

namespace component {

// Depends only on its arguments, so the colours can be worked out without a window or a rendered
// tag.
TagColors Tag::colors(const TagVariant& variant, bool outline, const Theme& theme) {
    const theme::ThemeColor& c = theme.colors;
    // (background, text, text with outline, border)
    auto pick = [&](platform::Hsla bg, platform::Hsla fg, platform::Hsla outline_fg, platform::Hsla border) {
        // Outline drops the fill and swaps the text colour, but leaves the border as it is. For
        // Primary the text then takes the former fill colour, since the normal foreground is meant
        // to sit on that fill.
        return TagColors{outline ? platform::transparent_black() : bg, outline ? outline_fg : fg, border};
    };
    using K = TagVariant::Kind;
    switch (variant.kind) {
        case K::Primary: return pick(c.primary_background, c.primary_foreground, c.primary_background, c.primary_background);
        case K::Secondary: return pick(c.secondary_background, c.secondary_foreground, c.muted_foreground, c.border);
        case K::Danger: return pick(c.danger_background, c.danger_foreground, c.danger_background, c.danger_background);
        case K::Success: return pick(c.success_background, c.success_foreground, c.success_background, c.success_background);
        case K::Warning: return pick(c.warning_background, c.warning_foreground, c.warning_background, c.warning_background);
        case K::Info: return pick(c.info_background, c.info_foreground, c.info_background, c.info_background);
        // Light mode pairs a pale fill (50) with strong text (600); dark mode turns this round
        // with a deep fill (950) and light text (300). Outline makes no difference to the text
        // here.
        case K::Color: {
            auto shade = [&](std::uint64_t step) { return theme::scale(variant.color, step); };
            if (theme.mode == ThemeMode::dark)
                return pick(shade(950).opacity(0.5f), shade(300), shade(300), shade(800).opacity(0.5f));
            return pick(shade(50), shade(600), shade(600), shade(200));
        }
        case K::Custom: return pick(variant.background, variant.foreground, variant.foreground, variant.border);
    }
    // Reached only if kind holds a value outside the cases above; it then looks like Secondary.
    return pick(c.secondary_background, c.secondary_foreground, c.muted_foreground, c.border);
}

// Consumes the tag: children_ is moved out at the end, so a tag can be rendered once.
platform::AnyElement Tag::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const TagColors colors = Tag::colors(variant_, outline_, theme);
    const bool small = size_.kind == ComponentSize::Kind::XSmall || size_.kind == ComponentSize::Kind::Small;
    // An explicit radius wins, even 0. Otherwise a theme radius of 6 gives 3 for the two small
    // sizes and 6 for the others.
    const float radius = rounded_.value_or(small ? theme.radius / 2 : theme.radius);
    platform::Div tag = platform::div()
                            .flex()
                            .items(platform::Align::center)
                            .border(1)
                            .line_height(platform::LineHeight{1.0f, true})
                            .style([&](platform::StyleRefinement& s) {
                                // The font size is worked out in pixels from the window's rem
                                // size: 16 gives 12.
                                s.text.font_size = 0.75f * window.rem_size();
                                s.padding_top = s.padding_bottom = platform::rems(small ? 0.125f : 0.25f);
                                s.padding_left = s.padding_right = platform::rems(small ? 0.375f : 0.625f);
                            })
                            .bg(platform::Background(colors.background))
                            .text_color(colors.foreground)
                            .border_color(colors.border)
                            .rounded(radius)
                            .hover([](platform::StyleRefinement& s) { s.opacity = 0.9f; });
    // Must follow the defaults above, or they would overwrite what the caller set.
    tag.style().refine(style_);
    return platform::AnyElement(std::move(tag).children(std::move(children_)));
}

}  // namespace component
