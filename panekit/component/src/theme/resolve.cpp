/*
 * Works out a theme's colours from a partial configuration. rules() lists, for each key, how to
 * derive a value when the configuration gives none; steps() turns those names into pointers once,
 * and ThemeColor::apply_config walks the steps in order. Each step takes the configured text if it
 * parses, otherwise derives a value, mostly from keys resolved earlier, then stores the result
 * both as a plain colour in the ThemeColor and as a token, which can hold a gradient, in the
 * returned ThemeTokens. Later steps read both stores, so the order of the rules is part of the
 * logic.
 */
#include "component/theme/color.hpp"
#include "component/theme/theme_color.hpp"

#include <unordered_map>

using platform::Hsla;

namespace theme {

// Tries the text as a colour first and as a linear gradient only when that fails, so the error
// returned for bad text is the gradient parser's. A gradient token also carries one plain colour,
// that of its `from` stop, for code that can only use a solid.
platform::Result<ThemeToken> try_parse_theme_token(std::string_view text) {
    auto color = try_parse_color(text);
    if (color.ok()) return ThemeToken::solid(*color);
    auto gradient = parse_linear_gradient(text);
    if (!gradient.ok()) return gradient.error();
    return ThemeToken{platform::Background(gradient->to_linear_gradient()), gradient->from.color};
}

namespace {

// How a key that is absent or unreadable gets its value, from keys resolved
// earlier in the same pass.
enum class Derive {
    from_default,          // the default set's entry
    key,                   // source's colour, solid
    copy,                  // source's token whole (a gradient stays one)
    over,                  // (source x factor) laid over `below`
    lightness,             // source's lightness x factor, unclamped
    lightness_press,       // lightness x press
    lightness_press_over,  // (lightness x press) laid over `below`
    mix,                   // source mixed with transparent black in OKLab
    opacity,               // source x factor
    button_background,     // light: background; dark: mix(input.border, 0.3)
    over_by_mode,          // over, with factor in light and dark_factor in dark
};

// The recipe of one rule. Which fields count depends on `derive`: a null `source` or `below` means
// the recipe names no such key. `dark_factor` is read by over_by_mode only; elsewhere both modes
// share `factor`.
struct How {
    Derive derive;
    const char* source = nullptr;
    float factor = 0.0f;
    const char* below = nullptr;
    float dark_factor = 0.0f;
};

struct Rule {
    const char* key;
    bool fill;  // takes a gradient as well as a colour
    How how;
};

How dflt() { return {Derive::from_default}; }
How key(const char* s) { return {Derive::key, s}; }
How copy(const char* s) { return {Derive::copy, s}; }
How over(const char* s, float f, const char* b) { return {Derive::over, s, f, b}; }
How lightness(const char* s, float f) { return {Derive::lightness, s, f}; }
How lightness_press(const char* s) { return {Derive::lightness_press, s}; }
// How is filled by position, so the unused factor is given as 0 to make `b` land in `below`; the
// press factor comes from the mode inside apply_config.
How lightness_press_over(const char* s, const char* b) { return {Derive::lightness_press_over, s, 0.0f, b}; }
How mix(const char* s, float f) { return {Derive::mix, s, f}; }
How opacity(const char* s, float f) { return {Derive::opacity, s, f}; }
// Names no source, yet the step reads background and input.border directly, so both rows have to
// stay above button.background in the table even though nothing in the row shows it.
How button_background() { return {Derive::button_background}; }
// Takes light before dark, then the backdrop, but stores them in the order of the fields: factor,
// below, dark_factor.
How over_by_mode(const char* s, float light, float dark, const char* b) {
    return {Derive::over_by_mode, s, light, b, dark};
}

// In resolution order: every key a rule names is resolved before it.
const std::vector<Rule>& rules() {
    // Chains show why the order matters: table.head.background copies list.head.background, which
    // copies list.background, which copies background, so a theme that sets only list.background
    // also recolours the list and table heads. A row moved above its source would read a leftover
    // instead of this theme's value. A new key needs a row here, an entry in theme_color_entries()
    // and one in ThemeConfigColors::keys(). Listing a key twice would make the later row overwrite
    // the earlier.
    static const std::vector<Rule> table = {
        {"background", true, dflt()},
        {"base.red", false, dflt()},
        {"base.red.light", false, over("base.red", 0.8f, "background")},
        {"base.green", false, dflt()},
        {"base.green.light", false, over("base.green", 0.8f, "background")},
        {"base.blue", false, dflt()},
        {"base.blue.light", false, over("base.blue", 0.8f, "background")},
        {"base.magenta", false, dflt()},
        {"base.magenta.light", false, over("base.magenta", 0.8f, "background")},
        {"base.yellow", false, dflt()},
        {"base.yellow.light", false, over("base.yellow", 0.8f, "background")},
        {"base.cyan", false, dflt()},
        {"base.cyan.light", false, over("base.cyan", 0.8f, "background")},
        {"border", false, dflt()},
        {"foreground", false, dflt()},
        {"input.border", false, key("border")},
        {"muted.background", true, dflt()},
        {"muted.foreground", false, over("foreground", 0.7f, "muted.background")},
        {"button.background", true, button_background()},
        {"button.foreground", false, key("foreground")},
        {"button.hover.background", true, mix("input.border", 0.5f)},
        {"button.active.background", true, mix("input.border", 0.7f)},
        {"primary.background", true, dflt()},
        {"primary.foreground", false, key("foreground")},
        {"primary.hover.background", true, over("primary.background", 0.9f, "background")},
        {"primary.active.background", true, lightness_press("primary.background")},
        {"button.primary.background", true, copy("primary.background")},
        {"button.primary.foreground", false, key("primary.foreground")},
        {"button.primary.hover.background", true, copy("primary.hover.background")},
        {"button.primary.active.background", true, copy("primary.active.background")},
        {"secondary.background", true, dflt()},
        {"secondary.foreground", false, key("foreground")},
        {"secondary.hover.background", true, over("secondary.background", 0.9f, "background")},
        {"secondary.active.background", true, lightness_press("secondary.background")},
        {"button.secondary.background", true, copy("secondary.background")},
        {"button.secondary.foreground", false, key("secondary.foreground")},
        {"button.secondary.hover.background", true, copy("secondary.hover.background")},
        {"button.secondary.active.background", true, copy("secondary.active.background")},
        {"success.background", true, key("base.green")},
        {"success.foreground", false, key("primary.foreground")},
        {"success.hover.background", true, over("success.background", 0.9f, "background")},
        {"success.active.background", true, lightness_press("success.background")},
        {"button.success.background", true, mix("success.background", 0.2f)},
        {"button.success.foreground", false, key("success.background")},
        {"button.success.hover.background", true, mix("success.background", 0.3f)},
        {"button.success.active.background", true, mix("success.background", 0.4f)},
        {"info.background", true, key("base.cyan")},
        {"info.foreground", false, key("primary.foreground")},
        {"info.hover.background", true, over("info.background", 0.9f, "background")},
        {"info.active.background", true, lightness_press("info.background")},
        {"button.info.background", true, mix("info.background", 0.2f)},
        {"button.info.foreground", false, key("info.background")},
        {"button.info.hover.background", true, mix("info.background", 0.3f)},
        {"button.info.active.background", true, mix("info.background", 0.4f)},
        {"warning.background", true, key("base.yellow")},
        {"warning.foreground", false, key("primary.foreground")},
        {"warning.hover.background", true, over("warning.background", 0.9f, "background")},
        {"warning.active.background", true, lightness_press_over("warning.background", "background")},
        {"button.warning.background", true, mix("warning.background", 0.2f)},
        {"button.warning.foreground", false, key("warning.background")},
        {"button.warning.hover.background", true, mix("warning.background", 0.3f)},
        {"button.warning.active.background", true, mix("warning.background", 0.4f)},
        {"accent.background", true, copy("secondary.background")},
        {"accent.foreground", false, key("foreground")},
        {"accordion.background", true, copy("background")},
        {"group_box.background", true, over_by_mode("secondary.background", 0.4f, 0.3f, "background")},
        {"group_box.foreground", false, key("foreground")},
        {"caret", false, key("primary.background")},
        {"chart.1", false, lightness("base.blue", 1.4f)},
        {"chart.2", false, lightness("base.blue", 1.2f)},
        {"chart.3", false, key("base.blue")},
        {"chart.4", false, lightness("base.blue", 0.8f)},
        {"chart.5", false, lightness("base.blue", 0.6f)},
        {"chart_bullish", false, key("base.green")},
        {"chart_bearish", false, key("base.red")},
        {"danger.background", true, key("base.red")},
        {"danger.active.background", true, lightness_press("danger.background")},
        {"danger.foreground", false, key("primary.foreground")},
        {"danger.hover.background", true, over("danger.background", 0.9f, "background")},
        {"button.danger.background", true, mix("danger.background", 0.2f)},
        {"button.danger.foreground", false, key("danger.background")},
        {"button.danger.hover.background", true, mix("danger.background", 0.3f)},
        {"button.danger.active.background", true, mix("danger.background", 0.4f)},
        {"description_list.label.background", true, over("border", 0.2f, "background")},
        {"description_list.label.foreground", false, key("muted.foreground")},
        {"drag.border", false, opacity("primary.background", 0.65f)},
        {"drop_target.background", true, opacity("primary.background", 0.2f)},
        {"link", false, key("primary.background")},
        {"link.active", false, key("link")},
        {"link.hover", false, key("link")},
        {"list.background", true, copy("background")},
        {"list.active.background", true, over("primary.background", 0.1f, "background")},
        {"list.active.border", false, over("primary.background", 0.6f, "background")},
        {"list.even.background", true, copy("list.background")},
        {"list.head.background", true, copy("list.background")},
        {"list.hover.background", true, opacity("accent.background", 0.6f)},
        {"popover.background", true, copy("background")},
        {"popover.foreground", false, key("foreground")},
        {"progress.bar.background", true, copy("primary.background")},
        {"ring", false, key("base.blue")},
        {"scrollbar.background", true, copy("background")},
        {"scrollbar.thumb.background", true, copy("accent.background")},
        {"scrollbar.thumb.hover.background", true, copy("scrollbar.thumb.background")},
        {"selection.background", true, copy("primary.background")},
        {"sidebar.background", true, over("border", 0.15f, "background")},
        {"sidebar.accent.background", true, copy("accent.background")},
        {"sidebar.accent.foreground", false, key("accent.foreground")},
        {"sidebar.border", false, key("border")},
        {"sidebar.foreground", false, key("foreground")},
        {"sidebar.primary.background", true, copy("primary.background")},
        {"sidebar.primary.foreground", false, key("primary.foreground")},
        {"skeleton.background", true, copy("secondary.background")},
        {"slider.background", true, copy("primary.background")},
        {"slider.thumb.background", true, key("primary.foreground")},
        {"switch.background", true, copy("secondary.active.background")},
        {"switch.thumb.background", true, copy("background")},
        {"tab.background", true, copy("background")},
        {"tab.active.background", true, copy("background")},
        {"tab.active.foreground", false, key("foreground")},
        {"tab_bar.background", true, copy("background")},
        {"tab_bar.segmented.background", true, copy("secondary.background")},
        {"tab.foreground", false, key("foreground")},
        {"table.background", true, copy("list.background")},
        {"table.active.background", true, copy("list.active.background")},
        {"table.active.border", false, key("list.active.border")},
        {"table.even.background", true, copy("list.even.background")},
        {"table.head.background", true, copy("list.head.background")},
        {"table.head.foreground", false, key("muted.foreground")},
        {"table.foot.background", true, copy("list.head.background")},
        {"table.foot.foreground", false, key("muted.foreground")},
        {"table.hover.background", true, copy("list.hover.background")},
        {"table.row.border", false, key("border")},
        {"title_bar.background", true, copy("background")},
        {"title_bar.border", false, key("border")},
        {"status_bar.background", true, copy("title_bar.background")},
        {"status_bar.border", false, key("title_bar.border")},
        {"tiles.background", true, copy("background")},
        {"overlay", true, dflt()},
        {"window.border", false, key("border")},
    };
    return table;
}

// A rule with its keys looked up once.
struct Step {
    const ThemeColorEntry* target;
    std::optional<std::string> ThemeConfigColors::*value;
    bool fill;
    How how;
    // Null when the rule names no source, as for from_default and button_background; `below` is
    // likewise null when unused.
    const ThemeColorEntry* source;
    const ThemeColorEntry* below;
};

// Built on first use and then shared, so apply_config does no string lookups for its keys. The
// entry pointers refer into theme_color_entries(), whose elements must stay in place for the rest
// of the run.
const std::vector<Step>& steps() {
    static const std::vector<Step> table = [] {
        std::unordered_map<std::string_view, const ThemeColorEntry*> entries;
        for (const auto& e : theme_color_entries()) entries.emplace(e.key, &e);
        std::unordered_map<std::string_view, std::optional<std::string> ThemeConfigColors::*> values;
        for (const auto& k : ThemeConfigColors::keys()) values.emplace(k.name, k.member);
        // at() throws std::out_of_range for an unknown key, so a misspelt name in rules() shows up
        // on the first call rather than as a wrong colour. Only a null name gives a null entry.
        auto find = [&](const char* k) -> const ThemeColorEntry* { return k ? entries.at(k) : nullptr; };
        std::vector<Step> out;
        for (const Rule& r : rules())
            out.push_back({entries.at(r.key), values.at(r.key), r.fill, r.how, find(r.how.source), find(r.how.below)});
        return out;
    }();
    return table;
}

// The product is not clamped here: a lightness of 0.8 with chart.1's factor 1.4 gives 1.12, above
// the usual top of 1.
Hsla with_lightness(Hsla c, float factor) {
    c.l *= factor;
    return c;
}

}  // namespace

// Fills this object in place and returns the matching tokens. `default_theme` supplies the keys
// whose rule is dflt() when the configuration is silent; the other keys derive from this theme's
// own colours, so setting only base.red also moves danger.background and the danger button fills.
// Bad colour text is not reported: it is treated as absent. A colour field that no rule names
// keeps what the object held before the call.
ThemeTokens ThemeColor::apply_config(const ThemeConfig& config, const ThemeColor& default_theme) {
    const ThemeConfigColors colors = config.colors;
    const bool dark = config.mode == ThemeMode::dark;
    // Pressed fills get darker by scaling lightness: 0.5 becomes 0.45 in light mode and 0.4 in
    // dark.
    const float press = dark ? 0.8f : 0.9f;
    // Seeds the tokens from the defaults; the loop then overwrites the ones that have a rule, and
    // any other keeps its seed.
    ThemeTokens tokens = ThemeTokens::from(default_theme);
    ThemeColor& self = *this;

    for (const Step& s : steps()) {
        std::optional<ThemeToken> token;
        if (const auto& value = colors.*(s.value)) {
            // Only fill keys accept a gradient. For a key such as border, gradient text does not
            // count as a colour and the step falls through to the derived value.
            if (s.fill) {
                if (auto t = try_parse_theme_token(*value); t.ok()) token = *t;
            } else if (auto c = try_parse_color(*value); c.ok()) {
                token = ThemeToken::solid(*c);
            }
        }
        if (!token) {
            // Lambdas delay the reads until a case needs them; s.source and s.below may be null,
            // and reading them up front would dereference null for rules such as dflt().
            auto src = [&] { return self.*(s.source->color); };
            auto below = [&] { return self.*(s.below->color); };
            switch (s.how.derive) {
            case Derive::from_default: token = ThemeToken::solid(default_theme.*(s.target->color)); break;
            // For a source with a gradient, src() is the plain colour stored for it, the
            // gradient's `from` colour, so the result is solid; the copy case below reads the
            // token instead and keeps the gradient.
            case Derive::key: token = ThemeToken::solid(src()); break;
            case Derive::copy: token = tokens.*(s.source->token); break;
            case Derive::over: token = ThemeToken::solid(below().blend(src().opacity(s.how.factor))); break;
            case Derive::lightness: token = ThemeToken::solid(with_lightness(src(), s.how.factor)); break;
            case Derive::lightness_press: token = ThemeToken::solid(with_lightness(src(), press)); break;
            case Derive::lightness_press_over:
                token = ThemeToken::solid(below().blend(with_lightness(src(), press)));
                break;
            case Derive::mix:
                token = ThemeToken::solid(mix_oklab(src(), platform::transparent_black(), s.how.factor));
                break;
            case Derive::opacity: token = ThemeToken::solid(src().opacity(s.how.factor)); break;
            case Derive::button_background:
                // Light mode uses background's plain colour, so a gradient on background is not
                // carried over to the button.
                token = ThemeToken::solid(dark ? mix_oklab(self.input_border, platform::transparent_black(), 0.3f)
                                               : self.background);
                break;
            case Derive::over_by_mode:
                // group_box.background uses 0.4 in light mode and 0.3 in dark.
                token = ThemeToken::solid(below().blend(src().opacity(dark ? s.how.dark_factor : s.how.factor)));
                break;
            }
        }
        // Both stores are updated before the next step because later rules read them: copy reads
        // the token, and the other derivations that use a source read the colour. Skipping either
        // write would let a later rule pick up a stale value. The token is set by this point,
        // since each Derive value has a case that assigns one.
        self.*(s.target->color) = token->color;
        tokens.*(s.target->token) = *token;
    }
    return tokens;
}

}  // namespace theme
