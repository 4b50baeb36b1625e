/*
 * Ties the dotted color keys of a theme to the struct fields that hold them. One table pairs a key
 * with a member pointer into ThemeColor and another into ThemeTokens, and the rest of the code
 * works from that table. The two find methods go through a hash index built over it on the first
 * lookup, while ThemeTokens::from walks the rows directly to turn a set of plain colors into
 * tokens. Adding a row is therefore enough to make a field reachable by key and to have it filled
 * by from.
 */
#include "component/theme/theme_color.hpp"

#include <unordered_map>

namespace theme {

// Hands out a reference to one table shared by all callers, not a copy. The index in entry keeps
// pointers to these rows, so the vector has to stay constant once built: growing or reordering it
// would leave those pointers aimed at freed memory or at the wrong row.
const std::vector<ThemeColorEntry>& theme_color_entries() {
    // In the rows, a field name is the key with its dots turned into underscores:
    // "button.danger.active.background" goes with button_danger_active_background. The reverse
    // does not work, because "tab_bar.segmented.background" has an underscore of its own, which is
    // why the pairs are spelled out. The compiler checks that the second item belongs to
    // ThemeColor and the third to ThemeTokens, but not that the names agree; a row with the key
    // "border" and the ring members would build and quietly return the wrong color.
    static const std::vector<ThemeColorEntry> entries = {
        {"accent.background", &ThemeColor::accent_background, &ThemeTokens::accent_background},
        {"accent.foreground", &ThemeColor::accent_foreground, &ThemeTokens::accent_foreground},
        {"accordion.background", &ThemeColor::accordion_background, &ThemeTokens::accordion_background},
        {"background", &ThemeColor::background, &ThemeTokens::background},
        {"border", &ThemeColor::border, &ThemeTokens::border},
        {"button.background", &ThemeColor::button_background, &ThemeTokens::button_background},
        {"button.active.background", &ThemeColor::button_active_background, &ThemeTokens::button_active_background},
        {"button.foreground", &ThemeColor::button_foreground, &ThemeTokens::button_foreground},
        {"button.hover.background", &ThemeColor::button_hover_background, &ThemeTokens::button_hover_background},
        {"button.danger.background", &ThemeColor::button_danger_background, &ThemeTokens::button_danger_background},
        {"button.danger.active.background", &ThemeColor::button_danger_active_background, &ThemeTokens::button_danger_active_background},
        {"button.danger.foreground", &ThemeColor::button_danger_foreground, &ThemeTokens::button_danger_foreground},
        {"button.danger.hover.background", &ThemeColor::button_danger_hover_background, &ThemeTokens::button_danger_hover_background},
        {"button.info.background", &ThemeColor::button_info_background, &ThemeTokens::button_info_background},
        {"button.info.active.background", &ThemeColor::button_info_active_background, &ThemeTokens::button_info_active_background},
        {"button.info.foreground", &ThemeColor::button_info_foreground, &ThemeTokens::button_info_foreground},
        {"button.info.hover.background", &ThemeColor::button_info_hover_background, &ThemeTokens::button_info_hover_background},
        {"button.primary.background", &ThemeColor::button_primary_background, &ThemeTokens::button_primary_background},
        {"button.primary.active.background", &ThemeColor::button_primary_active_background, &ThemeTokens::button_primary_active_background},
        {"button.primary.foreground", &ThemeColor::button_primary_foreground, &ThemeTokens::button_primary_foreground},
        {"button.primary.hover.background", &ThemeColor::button_primary_hover_background, &ThemeTokens::button_primary_hover_background},
        {"button.secondary.background", &ThemeColor::button_secondary_background, &ThemeTokens::button_secondary_background},
        {"button.secondary.active.background", &ThemeColor::button_secondary_active_background, &ThemeTokens::button_secondary_active_background},
        {"button.secondary.foreground", &ThemeColor::button_secondary_foreground, &ThemeTokens::button_secondary_foreground},
        {"button.secondary.hover.background", &ThemeColor::button_secondary_hover_background, &ThemeTokens::button_secondary_hover_background},
        {"button.success.background", &ThemeColor::button_success_background, &ThemeTokens::button_success_background},
        {"button.success.active.background", &ThemeColor::button_success_active_background, &ThemeTokens::button_success_active_background},
        {"button.success.foreground", &ThemeColor::button_success_foreground, &ThemeTokens::button_success_foreground},
        {"button.success.hover.background", &ThemeColor::button_success_hover_background, &ThemeTokens::button_success_hover_background},
        {"button.warning.background", &ThemeColor::button_warning_background, &ThemeTokens::button_warning_background},
        {"button.warning.active.background", &ThemeColor::button_warning_active_background, &ThemeTokens::button_warning_active_background},
        {"button.warning.foreground", &ThemeColor::button_warning_foreground, &ThemeTokens::button_warning_foreground},
        {"button.warning.hover.background", &ThemeColor::button_warning_hover_background, &ThemeTokens::button_warning_hover_background},
        {"group_box.background", &ThemeColor::group_box_background, &ThemeTokens::group_box_background},
        {"group_box.foreground", &ThemeColor::group_box_foreground, &ThemeTokens::group_box_foreground},
        {"caret", &ThemeColor::caret, &ThemeTokens::caret},
        {"chart.1", &ThemeColor::chart_1, &ThemeTokens::chart_1},
        {"chart.2", &ThemeColor::chart_2, &ThemeTokens::chart_2},
        {"chart.3", &ThemeColor::chart_3, &ThemeTokens::chart_3},
        {"chart.4", &ThemeColor::chart_4, &ThemeTokens::chart_4},
        {"chart.5", &ThemeColor::chart_5, &ThemeTokens::chart_5},
        {"chart_bullish", &ThemeColor::chart_bullish, &ThemeTokens::chart_bullish},
        {"chart_bearish", &ThemeColor::chart_bearish, &ThemeTokens::chart_bearish},
        {"danger.background", &ThemeColor::danger_background, &ThemeTokens::danger_background},
        {"danger.active.background", &ThemeColor::danger_active_background, &ThemeTokens::danger_active_background},
        {"danger.foreground", &ThemeColor::danger_foreground, &ThemeTokens::danger_foreground},
        {"danger.hover.background", &ThemeColor::danger_hover_background, &ThemeTokens::danger_hover_background},
        {"description_list.label.background", &ThemeColor::description_list_label_background, &ThemeTokens::description_list_label_background},
        {"description_list.label.foreground", &ThemeColor::description_list_label_foreground, &ThemeTokens::description_list_label_foreground},
        {"drag.border", &ThemeColor::drag_border, &ThemeTokens::drag_border},
        {"drop_target.background", &ThemeColor::drop_target_background, &ThemeTokens::drop_target_background},
        {"foreground", &ThemeColor::foreground, &ThemeTokens::foreground},
        {"info.background", &ThemeColor::info_background, &ThemeTokens::info_background},
        {"info.active.background", &ThemeColor::info_active_background, &ThemeTokens::info_active_background},
        {"info.foreground", &ThemeColor::info_foreground, &ThemeTokens::info_foreground},
        {"info.hover.background", &ThemeColor::info_hover_background, &ThemeTokens::info_hover_background},
        {"input.border", &ThemeColor::input_border, &ThemeTokens::input_border},
        {"link", &ThemeColor::link, &ThemeTokens::link},
        {"link.active", &ThemeColor::link_active, &ThemeTokens::link_active},
        {"link.hover", &ThemeColor::link_hover, &ThemeTokens::link_hover},
        {"list.background", &ThemeColor::list_background, &ThemeTokens::list_background},
        {"list.active.background", &ThemeColor::list_active_background, &ThemeTokens::list_active_background},
        {"list.active.border", &ThemeColor::list_active_border, &ThemeTokens::list_active_border},
        {"list.even.background", &ThemeColor::list_even_background, &ThemeTokens::list_even_background},
        {"list.head.background", &ThemeColor::list_head_background, &ThemeTokens::list_head_background},
        {"list.hover.background", &ThemeColor::list_hover_background, &ThemeTokens::list_hover_background},
        {"muted.background", &ThemeColor::muted_background, &ThemeTokens::muted_background},
        {"muted.foreground", &ThemeColor::muted_foreground, &ThemeTokens::muted_foreground},
        {"popover.background", &ThemeColor::popover_background, &ThemeTokens::popover_background},
        {"popover.foreground", &ThemeColor::popover_foreground, &ThemeTokens::popover_foreground},
        {"primary.background", &ThemeColor::primary_background, &ThemeTokens::primary_background},
        {"primary.active.background", &ThemeColor::primary_active_background, &ThemeTokens::primary_active_background},
        {"primary.foreground", &ThemeColor::primary_foreground, &ThemeTokens::primary_foreground},
        {"primary.hover.background", &ThemeColor::primary_hover_background, &ThemeTokens::primary_hover_background},
        {"progress.bar.background", &ThemeColor::progress_bar_background, &ThemeTokens::progress_bar_background},
        {"ring", &ThemeColor::ring, &ThemeTokens::ring},
        {"scrollbar.background", &ThemeColor::scrollbar_background, &ThemeTokens::scrollbar_background},
        {"scrollbar.thumb.background", &ThemeColor::scrollbar_thumb_background, &ThemeTokens::scrollbar_thumb_background},
        {"scrollbar.thumb.hover.background", &ThemeColor::scrollbar_thumb_hover_background, &ThemeTokens::scrollbar_thumb_hover_background},
        {"secondary.background", &ThemeColor::secondary_background, &ThemeTokens::secondary_background},
        {"secondary.active.background", &ThemeColor::secondary_active_background, &ThemeTokens::secondary_active_background},
        {"secondary.foreground", &ThemeColor::secondary_foreground, &ThemeTokens::secondary_foreground},
        {"secondary.hover.background", &ThemeColor::secondary_hover_background, &ThemeTokens::secondary_hover_background},
        {"selection.background", &ThemeColor::selection_background, &ThemeTokens::selection_background},
        {"sidebar.background", &ThemeColor::sidebar_background, &ThemeTokens::sidebar_background},
        {"sidebar.accent.background", &ThemeColor::sidebar_accent_background, &ThemeTokens::sidebar_accent_background},
        {"sidebar.accent.foreground", &ThemeColor::sidebar_accent_foreground, &ThemeTokens::sidebar_accent_foreground},
        {"sidebar.border", &ThemeColor::sidebar_border, &ThemeTokens::sidebar_border},
        {"sidebar.foreground", &ThemeColor::sidebar_foreground, &ThemeTokens::sidebar_foreground},
        {"sidebar.primary.background", &ThemeColor::sidebar_primary_background, &ThemeTokens::sidebar_primary_background},
        {"sidebar.primary.foreground", &ThemeColor::sidebar_primary_foreground, &ThemeTokens::sidebar_primary_foreground},
        {"skeleton.background", &ThemeColor::skeleton_background, &ThemeTokens::skeleton_background},
        {"slider.background", &ThemeColor::slider_background, &ThemeTokens::slider_background},
        {"slider.thumb.background", &ThemeColor::slider_thumb_background, &ThemeTokens::slider_thumb_background},
        {"success.background", &ThemeColor::success_background, &ThemeTokens::success_background},
        {"success.foreground", &ThemeColor::success_foreground, &ThemeTokens::success_foreground},
        {"success.hover.background", &ThemeColor::success_hover_background, &ThemeTokens::success_hover_background},
        {"success.active.background", &ThemeColor::success_active_background, &ThemeTokens::success_active_background},
        {"switch.background", &ThemeColor::switch_background, &ThemeTokens::switch_background},
        {"switch.thumb.background", &ThemeColor::switch_thumb_background, &ThemeTokens::switch_thumb_background},
        {"tab.background", &ThemeColor::tab_background, &ThemeTokens::tab_background},
        {"tab.active.background", &ThemeColor::tab_active_background, &ThemeTokens::tab_active_background},
        {"tab.active.foreground", &ThemeColor::tab_active_foreground, &ThemeTokens::tab_active_foreground},
        {"tab_bar.background", &ThemeColor::tab_bar_background, &ThemeTokens::tab_bar_background},
        {"tab_bar.segmented.background", &ThemeColor::tab_bar_segmented_background, &ThemeTokens::tab_bar_segmented_background},
        {"tab.foreground", &ThemeColor::tab_foreground, &ThemeTokens::tab_foreground},
        {"table.background", &ThemeColor::table_background, &ThemeTokens::table_background},
        {"table.active.background", &ThemeColor::table_active_background, &ThemeTokens::table_active_background},
        {"table.active.border", &ThemeColor::table_active_border, &ThemeTokens::table_active_border},
        {"table.even.background", &ThemeColor::table_even_background, &ThemeTokens::table_even_background},
        {"table.head.background", &ThemeColor::table_head_background, &ThemeTokens::table_head_background},
        {"table.head.foreground", &ThemeColor::table_head_foreground, &ThemeTokens::table_head_foreground},
        {"table.foot.background", &ThemeColor::table_foot_background, &ThemeTokens::table_foot_background},
        {"table.foot.foreground", &ThemeColor::table_foot_foreground, &ThemeTokens::table_foot_foreground},
        {"table.hover.background", &ThemeColor::table_hover_background, &ThemeTokens::table_hover_background},
        {"table.row.border", &ThemeColor::table_row_border, &ThemeTokens::table_row_border},
        {"title_bar.background", &ThemeColor::title_bar_background, &ThemeTokens::title_bar_background},
        {"title_bar.border", &ThemeColor::title_bar_border, &ThemeTokens::title_bar_border},
        {"status_bar.background", &ThemeColor::status_bar_background, &ThemeTokens::status_bar_background},
        {"status_bar.border", &ThemeColor::status_bar_border, &ThemeTokens::status_bar_border},
        {"tiles.background", &ThemeColor::tiles_background, &ThemeTokens::tiles_background},
        {"warning.background", &ThemeColor::warning_background, &ThemeTokens::warning_background},
        {"warning.active.background", &ThemeColor::warning_active_background, &ThemeTokens::warning_active_background},
        {"warning.hover.background", &ThemeColor::warning_hover_background, &ThemeTokens::warning_hover_background},
        {"warning.foreground", &ThemeColor::warning_foreground, &ThemeTokens::warning_foreground},
        {"overlay", &ThemeColor::overlay, &ThemeTokens::overlay},
        {"window.border", &ThemeColor::window_border, &ThemeTokens::window_border},
        {"base.red", &ThemeColor::base_red, &ThemeTokens::base_red},
        {"base.red.light", &ThemeColor::base_red_light, &ThemeTokens::base_red_light},
        {"base.green", &ThemeColor::base_green, &ThemeTokens::base_green},
        {"base.green.light", &ThemeColor::base_green_light, &ThemeTokens::base_green_light},
        {"base.blue", &ThemeColor::base_blue, &ThemeTokens::base_blue},
        {"base.blue.light", &ThemeColor::base_blue_light, &ThemeTokens::base_blue_light},
        {"base.yellow", &ThemeColor::base_yellow, &ThemeTokens::base_yellow},
        {"base.yellow.light", &ThemeColor::base_yellow_light, &ThemeTokens::base_yellow_light},
        {"base.magenta", &ThemeColor::base_magenta, &ThemeTokens::base_magenta},
        {"base.magenta.light", &ThemeColor::base_magenta_light, &ThemeTokens::base_magenta_light},
        {"base.cyan", &ThemeColor::base_cyan, &ThemeTokens::base_cyan},
        {"base.cyan.light", &ThemeColor::base_cyan_light, &ThemeTokens::base_cyan_light},
    };
    // The table is a function-local static, so it is built on the first call, even if that call
    // comes from another file's static initializer, and the reference stays valid until the
    // program shuts down.
    return entries;
}

namespace {

// Finds the row for a key, or null when there is none. The match is exact, including case, and no
// aliases are resolved here: "link" has a row, whereas "link.foreground" has none and gives null.
// That long form is folded only while a theme's JSON is being read, so code that looks up colors
// must use the short key.
const ThemeColorEntry* entry(std::string_view key) {
    // Built once, on the first lookup, and constant afterwards. Its initializer calls
    // theme_color_entries, so the table is complete before the index is, and statics are destroyed
    // in reverse order; the borrowed pointers and key views thus do not outlive the rows they
    // refer to.
    static const auto index = [] {
        // The map's keys are views of the text that the rows carry, so no key is copied. This
        // holds only while the table lives and its keys stay unchanged.
        std::unordered_map<std::string_view, const ThemeColorEntry*> out;
        // The loop variable has to be a reference: with a plain auto, &e would be the address of a
        // copy that dies at the end of the pass. emplace does not overwrite, so if two rows shared
        // a key, the first would answer lookups and the second could be reached only by walking
        // the table.
        for (const auto& e : theme_color_entries()) out.emplace(e.key, &e);
        return out;
    }();
    // Looking up by string_view spares callers from building a std::string, and the text behind
    // the key need only last for this call.
    auto it = index.find(key);
    // An unknown key is an ordinary outcome, not an error, so the end iterator becomes null here,
    // and both find methods pass that null on to their callers.
    return it == index.end() ? nullptr : it->second;
}

}  // namespace

// Looks up a color by its theme key, for instance find("border") for the address of this object's
// border field. The result points into the object itself: it shows later changes to that field and
// dangles once the object is gone, so do not keep a pointer obtained from a temporary. Callers
// must test for null before reading, as a key without a row gives no fallback color.
const platform::Hsla* ThemeColor::find(std::string_view key) const {
    const ThemeColorEntry* e = entry(key);
    // The row holds a member pointer, which names a field but no object; applying it to this picks
    // the actual color. The outer parentheses are needed, since & binds tighter than ->* and would
    // otherwise take hold of this alone.
    return e == nullptr ? nullptr : &(this->*(e->color));
}

// Uses the same rows as ThemeColor::find, so a key known to one is known to the other, and the two
// results are the color and the token of one table row. The null and lifetime rules are the same
// as well: the pointer leads into this ThemeTokens, and assigning a whole new set of tokens to the
// object changes what it shows.
const ThemeToken* ThemeTokens::find(std::string_view key) const {
    const ThemeColorEntry* e = entry(key);
    // Same step as in ThemeColor::find, but through the row's token member, which the type system
    // lets apply only to a ThemeTokens.
    return e == nullptr ? nullptr : &(this->*(e->token));
}

// Derives a full token set from plain colors, as Theme::from does when it sets up a theme. It runs
// once per call and nothing repeats it when the colors change later, so code that edits a color
// and wants the matching token to follow has to build the tokens again or set that token too.
ThemeTokens ThemeTokens::from(const ThemeColor& colors) {
    // Start from the default tokens, because the loop writes only fields that have a row; a token
    // field added to the struct but not to the table would keep this default without any warning.
    ThemeTokens tokens;
    // For the "border" row this reads colors.border, wraps it with ThemeToken::solid and stores it
    // in tokens.border. A row reads only from colors and writes only its own token, so the order
    // of the table has no effect on the result. The lookup index is not needed here, as the rows
    // already carry both member pointers.
    for (const auto& e : theme_color_entries()) tokens.*(e.token) = ThemeToken::solid(colors.*(e.color));
    return tokens;
}

}  // namespace theme
