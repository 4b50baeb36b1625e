/*
 * Keeps a theme's colours in two parallel records and ties them together by key. ThemeColor holds
 * one plain colour per entry, for code that can use nothing else; ThemeTokens holds the fill
 * beside the colour, for code that can paint a gradient. ThemeColor::apply_config fills the first
 * and returns the second from the same resolution, so a caller has to keep both results together
 * or they describe different themes. ThemeTokens::from goes from colours to tokens and cannot
 * bring a gradient back. The entry table pairs a dotted key with its member in each record.
 */
#pragma once
// The resolved colours of a theme: one colour per colour key (ThemeColor) and
// one token per key that also keeps the fill it was given (ThemeTokens). A key
// the theme leaves out, or gives in a form that does not read, is derived from
// keys resolved before it; thirteen root keys come from the default set of the
// theme's mode.
//
// Entries are named after the dotted keys with "_" for ".". Derived colours are
// kept as computed (a lightness product may exceed 1); painting clamps them.

#include "component/theme/schema.hpp"
#include "platform/color.hpp"
#include "platform/result.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace theme {

// One entry as a fill plus a single colour standing for it, so code that cannot draw a gradient
// still has a value to use. It is an aggregate with no check that the two agree: whoever builds
// one by hand must set both.
struct ThemeToken {
    platform::Background background;  // a solid colour or a linear gradient
    // For a gradient this drops the other stops: with red first and blue second it is red, so text
    // drawn from it shows no trace of the blue.
    platform::Hsla color;             // the solid colour, or a gradient's first stop

    static ThemeToken solid(platform::Hsla color) { return ThemeToken{platform::Background(color), color}; }
    // Compares the fill and the colour, so two tokens with the same `color` still differ when one
    // fill is a gradient and the other solid.
    bool operator==(const ThemeToken&) const = default;
};

// A colour value, else a linear gradient; fails with the gradient reader's error.
platform::Result<ThemeToken> try_parse_theme_token(std::string_view text);

// Needed because ThemeColor names ThemeTokens as a return type before it is defined. An incomplete
// type is enough for the declaration; a call or definition of apply_config needs the full struct
// below.
struct ThemeTokens;

// A plain value: a copy is independent, and changing an entry updates neither the entries derived
// from it nor any ThemeTokens made earlier. All colour members share one type, so positional
// initialisation with two entries swapped would still compile; set them by name.
struct ThemeColor {
    platform::Hsla accent_background;
    platform::Hsla accent_foreground;
    platform::Hsla accordion_background;
    platform::Hsla background;
    platform::Hsla border;
    // Seven button groups of four start here: the plain one, then danger, info, primary,
    // secondary, success and warning. Each runs background, active background, foreground, hover
    // background, which makes 28 entries.
    platform::Hsla button_background;
    platform::Hsla button_active_background;
    platform::Hsla button_foreground;
    platform::Hsla button_hover_background;
    platform::Hsla button_danger_background;
    platform::Hsla button_danger_active_background;
    platform::Hsla button_danger_foreground;
    platform::Hsla button_danger_hover_background;
    platform::Hsla button_info_background;
    platform::Hsla button_info_active_background;
    platform::Hsla button_info_foreground;
    platform::Hsla button_info_hover_background;
    platform::Hsla button_primary_background;
    platform::Hsla button_primary_active_background;
    platform::Hsla button_primary_foreground;
    platform::Hsla button_primary_hover_background;
    platform::Hsla button_secondary_background;
    platform::Hsla button_secondary_active_background;
    platform::Hsla button_secondary_foreground;
    platform::Hsla button_secondary_hover_background;
    platform::Hsla button_success_background;
    platform::Hsla button_success_active_background;
    platform::Hsla button_success_foreground;
    platform::Hsla button_success_hover_background;
    platform::Hsla button_warning_background;
    platform::Hsla button_warning_active_background;
    platform::Hsla button_warning_foreground;
    platform::Hsla button_warning_hover_background;
    platform::Hsla group_box_background;
    platform::Hsla group_box_foreground;
    platform::Hsla caret;
    platform::Hsla chart_1;
    platform::Hsla chart_2;
    platform::Hsla chart_3;
    platform::Hsla chart_4;
    platform::Hsla chart_5;
    platform::Hsla chart_bullish;
    platform::Hsla chart_bearish;
    // Stored apart from the button_danger entries above: once resolved, a change to one does not
    // reach the other.
    platform::Hsla danger_background;
    platform::Hsla danger_active_background;
    platform::Hsla danger_foreground;
    platform::Hsla danger_hover_background;
    platform::Hsla description_list_label_background;
    platform::Hsla description_list_label_foreground;
    platform::Hsla drag_border;
    platform::Hsla drop_target_background;
    platform::Hsla foreground;
    platform::Hsla info_background;
    platform::Hsla info_active_background;
    platform::Hsla info_foreground;
    platform::Hsla info_hover_background;
    platform::Hsla input_border;
    platform::Hsla link;
    platform::Hsla link_active;
    platform::Hsla link_hover;
    platform::Hsla list_background;
    platform::Hsla list_active_background;
    platform::Hsla list_active_border;
    platform::Hsla list_even_background;
    platform::Hsla list_head_background;
    platform::Hsla list_hover_background;
    platform::Hsla muted_background;
    platform::Hsla muted_foreground;
    platform::Hsla popover_background;
    platform::Hsla popover_foreground;
    platform::Hsla primary_background;
    platform::Hsla primary_active_background;
    platform::Hsla primary_foreground;
    platform::Hsla primary_hover_background;
    platform::Hsla progress_bar_background;
    platform::Hsla ring;
    platform::Hsla scrollbar_background;
    platform::Hsla scrollbar_thumb_background;
    platform::Hsla scrollbar_thumb_hover_background;
    platform::Hsla secondary_background;
    platform::Hsla secondary_active_background;
    platform::Hsla secondary_foreground;
    platform::Hsla secondary_hover_background;
    platform::Hsla selection_background;
    platform::Hsla sidebar_background;
    platform::Hsla sidebar_accent_background;
    platform::Hsla sidebar_accent_foreground;
    platform::Hsla sidebar_border;
    platform::Hsla sidebar_foreground;
    platform::Hsla sidebar_primary_background;
    platform::Hsla sidebar_primary_foreground;
    platform::Hsla skeleton_background;
    platform::Hsla slider_background;
    platform::Hsla slider_thumb_background;
    // The order here is background, foreground, hover, active, unlike the danger, info, primary
    // and secondary groups, where active comes second.
    platform::Hsla success_background;
    platform::Hsla success_foreground;
    platform::Hsla success_hover_background;
    platform::Hsla success_active_background;
    platform::Hsla switch_background;
    platform::Hsla switch_thumb_background;
    platform::Hsla tab_background;
    platform::Hsla tab_active_background;
    platform::Hsla tab_active_foreground;
    platform::Hsla tab_bar_background;
    platform::Hsla tab_bar_segmented_background;
    platform::Hsla tab_foreground;
    platform::Hsla table_background;
    platform::Hsla table_active_background;
    platform::Hsla table_active_border;
    platform::Hsla table_even_background;
    platform::Hsla table_head_background;
    platform::Hsla table_head_foreground;
    platform::Hsla table_foot_background;
    platform::Hsla table_foot_foreground;
    platform::Hsla table_hover_background;
    platform::Hsla table_row_border;
    platform::Hsla title_bar_background;
    platform::Hsla title_bar_border;
    platform::Hsla status_bar_background;
    platform::Hsla status_bar_border;
    platform::Hsla tiles_background;
    // A third order: background, active, hover, foreground. Copying the values of the danger group
    // over by position would put its hover colour in the foreground.
    platform::Hsla warning_background;
    platform::Hsla warning_active_background;
    platform::Hsla warning_hover_background;
    platform::Hsla warning_foreground;
    platform::Hsla overlay;
    platform::Hsla window_border;
    // Six hues, each followed by its `_light` partner. That suffix names an entry which light and
    // dark themes both have; it has nothing to do with the light() set below.
    platform::Hsla base_red;
    platform::Hsla base_red_light;
    platform::Hsla base_green;
    platform::Hsla base_green_light;
    platform::Hsla base_blue;
    platform::Hsla base_blue_light;
    platform::Hsla base_yellow;
    platform::Hsla base_yellow_light;
    platform::Hsla base_magenta;
    platform::Hsla base_magenta_light;
    platform::Hsla base_cyan;
    platform::Hsla base_cyan_light;

    // Resolves `config`'s colours against `default_theme`, overwrites every entry
    // and returns the tokens. Reads only the config's colours and mode; the
    // previous entries are never read.
    ThemeTokens apply_config(const ThemeConfig& config, const ThemeColor& default_theme);

    // The built-in colour sets of the embedded default themes (built once).
    static std::shared_ptr<const ThemeColor> light();
    // The pointee is const and shared, so code that wants a variation copies the struct first;
    // apply_config is not const and cannot be called on the set itself.
    static std::shared_ptr<const ThemeColor> dark();

    // An entry by its dotted key; null for a name that is no entry.
    const platform::Hsla* find(std::string_view key) const;

    // Memberwise and defaulted, so a new entry is compared without further work. It sees plain
    // colours only; a difference in a gradient's later stops shows up just in the ThemeTokens
    // comparison.
    bool operator==(const ThemeColor&) const = default;
};

// Mirrors ThemeColor member for member, with the same names in the same order. An entry added to
// one record has to be added to the other, because a ThemeColorEntry needs a member in both.
struct ThemeTokens {
    ThemeToken accent_background;
    ThemeToken accent_foreground;
    ThemeToken accordion_background;
    // This entry shares its name with a member of ThemeToken, so its fill reads
    // `tokens.background.background` and its plain colour `tokens.background.color`.
    ThemeToken background;
    ThemeToken border;
    ThemeToken button_background;
    ThemeToken button_active_background;
    ThemeToken button_foreground;
    ThemeToken button_hover_background;
    ThemeToken button_danger_background;
    ThemeToken button_danger_active_background;
    ThemeToken button_danger_foreground;
    ThemeToken button_danger_hover_background;
    ThemeToken button_info_background;
    ThemeToken button_info_active_background;
    ThemeToken button_info_foreground;
    ThemeToken button_info_hover_background;
    ThemeToken button_primary_background;
    ThemeToken button_primary_active_background;
    ThemeToken button_primary_foreground;
    ThemeToken button_primary_hover_background;
    ThemeToken button_secondary_background;
    ThemeToken button_secondary_active_background;
    ThemeToken button_secondary_foreground;
    ThemeToken button_secondary_hover_background;
    ThemeToken button_success_background;
    ThemeToken button_success_active_background;
    ThemeToken button_success_foreground;
    ThemeToken button_success_hover_background;
    ThemeToken button_warning_background;
    ThemeToken button_warning_active_background;
    ThemeToken button_warning_foreground;
    ThemeToken button_warning_hover_background;
    ThemeToken group_box_background;
    ThemeToken group_box_foreground;
    ThemeToken caret;
    ThemeToken chart_1;
    ThemeToken chart_2;
    ThemeToken chart_3;
    ThemeToken chart_4;
    ThemeToken chart_5;
    ThemeToken chart_bullish;
    ThemeToken chart_bearish;
    ThemeToken danger_background;
    ThemeToken danger_active_background;
    ThemeToken danger_foreground;
    ThemeToken danger_hover_background;
    ThemeToken description_list_label_background;
    ThemeToken description_list_label_foreground;
    ThemeToken drag_border;
    ThemeToken drop_target_background;
    ThemeToken foreground;
    ThemeToken info_background;
    ThemeToken info_active_background;
    ThemeToken info_foreground;
    ThemeToken info_hover_background;
    ThemeToken input_border;
    ThemeToken link;
    ThemeToken link_active;
    ThemeToken link_hover;
    ThemeToken list_background;
    ThemeToken list_active_background;
    ThemeToken list_active_border;
    ThemeToken list_even_background;
    ThemeToken list_head_background;
    ThemeToken list_hover_background;
    ThemeToken muted_background;
    ThemeToken muted_foreground;
    ThemeToken popover_background;
    ThemeToken popover_foreground;
    ThemeToken primary_background;
    ThemeToken primary_active_background;
    ThemeToken primary_foreground;
    ThemeToken primary_hover_background;
    ThemeToken progress_bar_background;
    ThemeToken ring;
    ThemeToken scrollbar_background;
    ThemeToken scrollbar_thumb_background;
    ThemeToken scrollbar_thumb_hover_background;
    ThemeToken secondary_background;
    ThemeToken secondary_active_background;
    ThemeToken secondary_foreground;
    ThemeToken secondary_hover_background;
    ThemeToken selection_background;
    ThemeToken sidebar_background;
    ThemeToken sidebar_accent_background;
    ThemeToken sidebar_accent_foreground;
    ThemeToken sidebar_border;
    ThemeToken sidebar_foreground;
    ThemeToken sidebar_primary_background;
    ThemeToken sidebar_primary_foreground;
    ThemeToken skeleton_background;
    ThemeToken slider_background;
    ThemeToken slider_thumb_background;
    ThemeToken success_background;
    ThemeToken success_foreground;
    ThemeToken success_hover_background;
    ThemeToken success_active_background;
    ThemeToken switch_background;
    ThemeToken switch_thumb_background;
    ThemeToken tab_background;
    ThemeToken tab_active_background;
    ThemeToken tab_active_foreground;
    ThemeToken tab_bar_background;
    ThemeToken tab_bar_segmented_background;
    ThemeToken tab_foreground;
    ThemeToken table_background;
    ThemeToken table_active_background;
    ThemeToken table_active_border;
    ThemeToken table_even_background;
    ThemeToken table_head_background;
    ThemeToken table_head_foreground;
    ThemeToken table_foot_background;
    ThemeToken table_foot_foreground;
    ThemeToken table_hover_background;
    ThemeToken table_row_border;
    ThemeToken title_bar_background;
    ThemeToken title_bar_border;
    ThemeToken status_bar_background;
    ThemeToken status_bar_border;
    ThemeToken tiles_background;
    ThemeToken warning_background;
    ThemeToken warning_active_background;
    ThemeToken warning_hover_background;
    ThemeToken warning_foreground;
    ThemeToken overlay;
    ThemeToken window_border;
    ThemeToken base_red;
    ThemeToken base_red_light;
    ThemeToken base_green;
    ThemeToken base_green_light;
    ThemeToken base_blue;
    ThemeToken base_blue_light;
    ThemeToken base_yellow;
    ThemeToken base_yellow_light;
    ThemeToken base_magenta;
    ThemeToken base_magenta_light;
    ThemeToken base_cyan;
    ThemeToken base_cyan_light;

    // Every token the solid fill of the entry's colour.
    static ThemeTokens from(const ThemeColor& colors);

    // The token counterpart of ThemeColor::find, for callers that want the fill. The result is a
    // pointer, so test it before reading through it.
    const ThemeToken* find(std::string_view key) const;

    bool operator==(const ThemeTokens&) const = default;
};

// The 139 entries: dotted key, colour entry and token entry, in entry order.
struct ThemeColorEntry {
    // A view that owns no characters: the text has to outlive the table, as a string literal does.
    std::string_view key;
    // A pointer to member, not to a colour: it names a position and needs a record to read from.
    // With `e` an entry and `colors` a ThemeColor, `colors.*e.color` is the value.
    platform::Hsla ThemeColor::*color;
    // Has to name the same entry as `color`. The compiler cannot catch a mismatch, since every
    // token member has the same type; the row would then pair one entry's colour with another's
    // fill.
    ThemeToken ThemeTokens::*token;
};
// Returned by const reference, so callers can walk one list without copying it. An entry missing
// from it stays invisible to code that goes through the table, even when both structs have the
// member, so a new entry takes three edits: one in each record and a row here.
const std::vector<ThemeColorEntry>& theme_color_entries();

}  // namespace theme
