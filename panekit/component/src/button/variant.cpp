/*
 * Turns a button's variant, outline flag and interaction state into colours, and its size into
 * lengths. The states build on each other: hovered() starts from resting(), active() from
 * hovered() and selected() from active(), so a change to an earlier one flows into the later ones,
 * while disabled() is built afresh. Most kinds find their theme keys through the keys_of() table;
 * Ghost, Link and Text read named theme colours, and Custom brings its own. Nothing is cached per
 * theme, so a theme change shows as soon as the styles are asked for again.
 */
#include "component/button.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"

#include <algorithm>

namespace component {

namespace {

using VariantKind = ButtonVariant::Kind;
using platform::Background;
using platform::Hsla;
using theme::ThemeToken;
using theme::ThemeTokens;

// Factors are clamped before they scale, so 1.5 keeps a colour whole.
float unit(float f) { return std::clamp(f, 0.0f, 1.0f); }
Hsla at_alpha(Hsla c, float f) { return c.opacity(unit(f)); }
Background at_alpha(const Background& b, float f) { return b.opacity(unit(f)); }
// Hands f on unclamped, unlike at_alpha(); the callers here pass 0.2 to 0.7.
Hsla mixed(Hsla c, float f, const Theme& theme) { return theme::mix_oklab(c, theme.transparent, f); }

// The theme keys of a coloured variant: its button keys and its plain keys.
struct Keys {
    // Pointers to members rather than colours, so one static table serves whichever theme is given
    // to token().
    ThemeToken ThemeTokens::*background;
    ThemeToken ThemeTokens::*foreground;
    ThemeToken ThemeTokens::*hover;
    ThemeToken ThemeTokens::*active;
    ThemeToken ThemeTokens::*plain;  // "primary.background" and the like
    // Text colour of the outlined form. For Primary, Danger, Info, Success and Warning the table
    // puts the plain background key here, so outlined text takes the kind's main colour instead of
    // the colour meant to sit on a solid fill.
    ThemeToken ThemeTokens::*plain_foreground;
    ThemeToken ThemeTokens::*plain_hover;
    ThemeToken ThemeTokens::*plain_active;
};

// Indexes the table by the kind's numeric value, so the rows must keep the order of the enum:
// Default, Primary, Secondary, Danger, Info, Success, Warning. The table is static, which keeps
// the returned reference valid.
const Keys& keys_of(VariantKind k) {
    static const Keys table[] = {
        {&ThemeTokens::button_background, &ThemeTokens::button_foreground, &ThemeTokens::button_hover_background,
         &ThemeTokens::button_active_background, &ThemeTokens::background, &ThemeTokens::foreground,
         &ThemeTokens::background, &ThemeTokens::background},
        {&ThemeTokens::button_primary_background, &ThemeTokens::button_primary_foreground,
         &ThemeTokens::button_primary_hover_background, &ThemeTokens::button_primary_active_background,
         &ThemeTokens::primary_background, &ThemeTokens::primary_background, &ThemeTokens::primary_hover_background,
         &ThemeTokens::primary_active_background},
        {&ThemeTokens::button_secondary_background, &ThemeTokens::button_secondary_foreground,
         &ThemeTokens::button_secondary_hover_background, &ThemeTokens::button_secondary_active_background,
         &ThemeTokens::secondary_background, &ThemeTokens::secondary_foreground,
         &ThemeTokens::secondary_hover_background, &ThemeTokens::secondary_active_background},
        {&ThemeTokens::button_danger_background, &ThemeTokens::button_danger_foreground,
         &ThemeTokens::button_danger_hover_background, &ThemeTokens::button_danger_active_background,
         &ThemeTokens::danger_background, &ThemeTokens::danger_background, &ThemeTokens::danger_hover_background,
         &ThemeTokens::danger_active_background},
        {&ThemeTokens::button_info_background, &ThemeTokens::button_info_foreground,
         &ThemeTokens::button_info_hover_background, &ThemeTokens::button_info_active_background,
         &ThemeTokens::info_background, &ThemeTokens::info_background, &ThemeTokens::info_hover_background,
         &ThemeTokens::info_active_background},
        {&ThemeTokens::button_success_background, &ThemeTokens::button_success_foreground,
         &ThemeTokens::button_success_hover_background, &ThemeTokens::button_success_active_background,
         &ThemeTokens::success_background, &ThemeTokens::success_background, &ThemeTokens::success_hover_background,
         &ThemeTokens::success_active_background},
        {&ThemeTokens::button_warning_background, &ThemeTokens::button_warning_foreground,
         &ThemeTokens::button_warning_hover_background, &ThemeTokens::button_warning_active_background,
         &ThemeTokens::warning_background, &ThemeTokens::warning_background, &ThemeTokens::warning_hover_background,
         &ThemeTokens::warning_active_background},
    };
    // The clamp keeps the index inside the seven rows: anything above 6 yields the Warning row.
    // Ghost, Link, Text and Custom have no row, so callers must deal with them before coming here.
    return table[std::min<std::size_t>(static_cast<std::size_t>(k), 6)];
}

// A token holds a Background for fills and a single colour for text and borders; callers pick the
// half they need.
const ThemeToken& token(const Theme& t, ThemeToken ThemeTokens::*key) { return t.tokens.*key; }

// The Default variant's resting outline (and disabled) background.
Hsla default_field(const Theme& t) {
    return t.mode == ThemeMode::dark ? mixed(t.colors.input_border, 0.3f, t) : t.colors.background;
}

// The ghost tint: "secondary.background" with its lightness scaled by mode.
Hsla ghost_tint(const Theme& t, float dark_scale, float light_scale) {
    Hsla c = t.colors.secondary_background;
    // Scales a local copy, so the theme stays untouched. With hover's factors of 1.1 and 0.9, a
    // lightness of 0.5 becomes 0.55 in dark mode and 0.45 otherwise: the tint moves away from the
    // page in both.
    c.l *= t.mode == ThemeMode::dark ? dark_scale : light_scale;
    return at_alpha(c, 0.8f);
}

}  // namespace

// The outline flag matters just for the kinds that fall to the default branch; the named cases
// give the same text colour with or without it.
Hsla ButtonVariant::text_color(bool outline, const Theme& t) const {
    switch (kind_) {
        case VariantKind::Default: return t.colors.button_foreground;
        case VariantKind::Ghost: return t.colors.secondary_foreground;
        case VariantKind::Link: return t.colors.link;
        case VariantKind::Text: return at_alpha(t.colors.foreground, 0.9f);
        case VariantKind::Custom: return custom_.foreground;
        default: {
            const Keys& k = keys_of(kind_);
            return outline ? token(t, k.plain_foreground).color : token(t, k.foreground).color;
        }
    }
}

// Primary keeps its full colour when outlined, while the kinds in the default branch soften theirs
// to a 0.4 mix. Ghost, Link and Text return a transparent colour rather than no border, so callers
// can treat all kinds alike.
Hsla ButtonVariant::border_color(bool outline, const Theme& t) const {
    switch (kind_) {
        case VariantKind::Default: return t.colors.input_border;
        case VariantKind::Primary: return t.colors.primary_background;
        case VariantKind::Secondary: return t.colors.border;
        case VariantKind::Ghost:
        case VariantKind::Link:
        case VariantKind::Text: return t.transparent;
        case VariantKind::Custom: return outline ? mixed(custom_.color, 0.4f, t) : custom_.color;
        default: {
            const Keys& k = keys_of(kind_);
            return outline ? mixed(token(t, k.plain).color, 0.4f, t) : token(t, k.background).color;
        }
    }
}

// hovered() and active() come here for Default and the coloured kinds; the others arrive with the
// Resting state, from resting() or disabled(), which is why their cases ignore the state.
Background ButtonVariant::outline_background(ButtonState state, const Theme& t) const {
    switch (kind_) {
        case VariantKind::Default:
            switch (state) {
                case ButtonState::Resting: return Background(default_field(t));
                case ButtonState::Hovered: return Background(mixed(t.colors.input_border, 0.5f, t));
                case ButtonState::Pressed: return Background(mixed(t.colors.input_border, 0.7f, t));
            }
            // Covers a state value outside the three enumerators, which C++ allows; it falls back
            // to the resting look.
            return Background(default_field(t));
        case VariantKind::Ghost:
        case VariantKind::Link:
        case VariantKind::Text: return Background(t.transparent);
        case VariantKind::Custom: return Background(mixed(custom_.color, 0.2f, t));
        default: {
            const Keys& k = keys_of(kind_);
            switch (state) {
                // The fill grows stronger with the interaction: an opaque token is drawn at alpha
                // 0.1 at rest, 0.2 when hovered and 0.4 when pressed.
                case ButtonState::Resting: return at_alpha(token(t, k.plain).background, 0.1f);
                case ButtonState::Hovered: return at_alpha(token(t, k.plain_hover).background, 0.2f);
                case ButtonState::Pressed: return at_alpha(token(t, k.plain_active).background, 0.4f);
            }
            return at_alpha(token(t, k.plain).background, 0.1f);
        }
    }
}

// Base of the hover, active and selected styles, so border, underline and shadow set here carry
// through to them. A Custom button has the same background with or without the outline; the flag
// shows in its border.
ButtonVariantStyle ButtonVariant::resting(bool outline, const Theme& t) const {
    ButtonVariantStyle s;
    if (outline) s.background = outline_background(ButtonState::Resting, t);
    else if (kind_ == VariantKind::Default || is_coloured()) s.background = token(t, keys_of(kind_).background).background;
    else if (kind_ == VariantKind::Custom) s.background = Background(mixed(custom_.color, 0.2f, t));
    else s.background = Background(t.transparent);
    s.border = border_color(outline, t);
    s.foreground = text_color(outline, t);
    s.underline = kind_ == VariantKind::Link;
    s.shadow = kind_ == VariantKind::Custom && custom_.shadow;
    return s;
}

// Replaces just the background, and the text colour of Link and Text. Ghost and Custom take their
// hover fill even when outlined, because the first test lets in Default and the coloured kinds
// alone.
ButtonVariantStyle ButtonVariant::hovered(bool outline, const Theme& t) const {
    ButtonVariantStyle s = resting(outline, t);
    if (kind_ == VariantKind::Link) s.foreground = t.colors.link_hover;
    if (kind_ == VariantKind::Text) s.foreground = t.colors.foreground;
    if (outline && (kind_ == VariantKind::Default || is_coloured())) s.background = outline_background(ButtonState::Hovered, t);
    else if (kind_ == VariantKind::Default || is_coloured()) s.background = token(t, keys_of(kind_).hover).background;
    else if (kind_ == VariantKind::Ghost) s.background = Background(ghost_tint(t, 1.1f, 0.9f));
    else if (kind_ == VariantKind::Custom) s.background = Background(custom_.hover);
    else s.background = Background(t.transparent);
    return s;
}

// Follows the branches of hovered() with stronger values. There is no last branch for Link and
// Text, as hovered() has already made their background transparent.
ButtonVariantStyle ButtonVariant::active(bool outline, const Theme& t) const {
    ButtonVariantStyle s = hovered(outline, t);
    if (kind_ == VariantKind::Link) s.foreground = t.colors.link_active;
    if (kind_ == VariantKind::Text) s.foreground = at_alpha(t.colors.foreground, 0.7f);
    if (outline && (kind_ == VariantKind::Default || is_coloured())) s.background = outline_background(ButtonState::Pressed, t);
    else if (kind_ == VariantKind::Default || is_coloured()) s.background = token(t, keys_of(kind_).active).background;
    else if (kind_ == VariantKind::Ghost) s.background = Background(ghost_tint(t, 1.2f, 0.8f));
    else if (kind_ == VariantKind::Custom) s.background = Background(custom_.active);
    return s;
}

// A selected button looks like a pressed one, except for a Ghost without outline, which swaps its
// computed tint for the theme's own active background.
ButtonVariantStyle ButtonVariant::selected(bool outline, const Theme& t) const {
    ButtonVariantStyle s = active(outline, t);
    if (!outline && kind_ == VariantKind::Ghost) s.background = t.tokens.secondary_active_background.background;
    return s;
}

// Does not start from resting(), so underline and shadow keep the defaults of ButtonVariantStyle
// and a Custom shadow is not carried over.
ButtonVariantStyle ButtonVariant::disabled(bool outline, const Theme& t) const {
    ButtonVariantStyle s;
    s.foreground = at_alpha(t.colors.muted_foreground, 0.5f);
    if (outline) {
        // The two factors multiply: an outlined Danger fill rests at 0.1 and ends at 0.05 of its
        // token's alpha.
        s.background = at_alpha(outline_background(ButtonState::Resting, t), 0.5f);
        s.border = at_alpha(border_color(true, t), 0.5f);
        return s;
    }
    switch (kind_) {
        // Gives the same background and border as the outlined branch above, so a disabled Default
        // button looks alike in both forms.
        case VariantKind::Default:
            s.background = Background(at_alpha(default_field(t), 0.5f));
            s.border = at_alpha(t.colors.input_border, 0.5f);
            break;
        case VariantKind::Secondary: {
            // Stated as 1.5, which the clamp makes whole: only the text dims.
            const ThemeToken& k = t.tokens.button_secondary_background;
            s.background = at_alpha(k.background, 1.5f);
            s.border = at_alpha(k.color, 1.5f);
            break;
        }
        case VariantKind::Ghost:
        case VariantKind::Link:
        case VariantKind::Text:
            s.background = Background(t.transparent);
            s.border = t.transparent;
            break;
        case VariantKind::Custom:
            s.background = Background(at_alpha(custom_.color, 0.15f));
            s.border = at_alpha(custom_.color, 0.15f);
            break;
        // Reached by Primary, Danger, Info, Success and Warning, which fade to 0.15 of their
        // button fill. Secondary must keep its own case above, or it would fade as well.
        default: {
            const ThemeToken& k = token(t, keys_of(kind_).background);
            s.background = at_alpha(k.background, 0.15f);
            s.border = at_alpha(k.color, 0.15f);
        }
    }
    return s;
}

// Scales the theme's radius, so a theme with radius 6 gives 3 for Small and 12 for Large. Pixels
// ignores the theme.
float ButtonRounded::radius(float theme_radius) const {
    switch (kind) {
        case Kind::None: return 0;
        case Kind::Small: return theme_radius * 0.5f;
        case Kind::Medium: return theme_radius;
        case Kind::Large: return theme_radius * 2;
        case Kind::Pixels: return pixels;
    }
    return theme_radius;
}

// Auto depends on the variant, so a button drawn as a link is also announced as one. NoRole passes
// an explicit nullopt, which differs from the default-constructed override at the end.
base::RoleOverride ButtonRole::resolve(const ButtonVariant& variant) const {
    switch (kind) {
        case Kind::Auto:
            return base::RoleOverride::from(variant.kind() == ButtonVariant::Kind::Link ? base::Role::Link : base::Role::Button);
        case Kind::NoRole: return base::RoleOverride::from(std::nullopt);
        case Kind::Explicit: return base::RoleOverride::from(role);
    }
    return {};
}

// Works in pixels by multiplying rem factors with rem. With a rem of 16, a labelled Small button
// gets 14 px text, a 4 px gap, a 24 px height and 8 px of side padding, or 6 px when compact.
ButtonMetrics button_metrics(ComponentSize size, bool labelled, bool compact, ButtonVariant::Kind variant, float rem) {
    using SK = ComponentSize::Kind;
    ButtonMetrics m;
    const bool small = size.kind == SK::XSmall || size.kind == SK::Small;
    m.text_size = (size.kind == SK::XSmall ? 0.75f : size.kind == SK::Small ? 0.875f : 1.0f) * rem;
    m.gap = (small ? 0.25f : 0.5f) * rem;
    // A pixel size shrinks its icon to three quarters, so 40 px holds a 30 px icon; named sizes
    // are passed through unchanged.
    m.icon_size = size.kind == SK::Custom ? ComponentSize::Custom(0.75f * size.pixels) : size;
    // Link and Text flow like text: they leave with text size, gap and icon size, and the box
    // fields keep their defaults.
    if (variant == ButtonVariant::Kind::Link || variant == ButtonVariant::Kind::Text) return m;
    // Height (rem, 0 for a pixel size), padding, compact padding.
    struct Row {
        float height, pad, compact_pad;
    };
    // Stays zero for a pixel size, whose lengths below are taken from size.pixels instead.
    Row r{};
    switch (size.kind) {
        case SK::XSmall: r = {1.25f, 0.25f, 0.25f}; break;
        case SK::Small: r = {1.5f, 0.5f, 0.375f}; break;
        case SK::Medium: r = {2, 0.625f, 0.5f}; break;
        case SK::Large: r = {2, 0.75f, 0.5f}; break;
        case SK::Custom: break;
    }
    const bool pixels = size.kind == SK::Custom;
    const float side = pixels ? size.pixels : r.height * rem;
    // Without a label the button is a square, and padding is left out because it would eat into
    // the icon's room.
    if (!labelled) {
        m.width = side;
        m.height = side;
        return m;
    }
    // A labelled button of pixel size gets no height here, just padding: 40 px gives 8 px on each
    // side.
    if (!pixels) m.height = side;
    m.padding_x = pixels ? 0.2f * size.pixels : (compact ? r.compact_pad : r.pad) * rem;
    // Keeps a compact button with a very short label from getting narrower than it is high, 32 px
    // for Medium at a rem of 16.
    if (compact && !pixels) m.min_width = side;
    return m;
}

}  // namespace component
