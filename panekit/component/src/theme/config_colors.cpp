/*
 * Gives the theme's colour settings a textual address: a fixed table pairs each dotted key, such
 * as "button.hover.background", with the optional string member that holds its value. keys()
 * exposes that table in order for code that walks the settings, and both find overloads go through
 * key_index, a hash map built from the same table on first use, for code that has one key in hand.
 * The strings are handed out as they are; nothing here parses a colour. Both tables are shared by
 * the whole process and are not changed once built.
 */
#include "component/theme/schema.hpp"

#include <unordered_map>

namespace json = platform::json;

namespace theme {

// Any value other than dark yields "light", so a mode added to the enum later would be named light
// until this is extended. The view points at a string literal and stays valid for the whole run.
std::string_view theme_mode_name(ThemeMode mode) { return mode == ThemeMode::dark ? "dark" : "light"; }

// Returns the one table that ties key names to members, and resolution in resolve.cpp depends on
// it: steps() looks up the key of each rule here with at(), so deleting or renaming a row that a
// rule uses throws std::out_of_range when the steps are first built. A row alone does not give a
// key a resolved colour; that takes a rule as well. The reference stays valid until static
// destruction, so callers may keep pointers to the rows.
const std::vector<ThemeConfigColors::Key>& ThemeConfigColors::keys() {
    // Each member name is its key with the dots turned into underscores, so
    // "tab_bar.segmented.background" pairs with tab_bar_segmented_background. The compiler checks
    // that the member exists but not that it matches the string: a row with the wrong member of
    // the same type would compile and quietly read and write another setting. The rows hold
    // pointers to members, not values, so one table serves every ThemeConfigColors object.
    static const std::vector<Key> keys = {
        {"accent.background", &ThemeConfigColors::accent_background},
        {"accent.foreground", &ThemeConfigColors::accent_foreground},
        {"accordion.background", &ThemeConfigColors::accordion_background},
        {"background", &ThemeConfigColors::background},
        {"border", &ThemeConfigColors::border},
        {"button.background", &ThemeConfigColors::button_background},
        {"button.active.background", &ThemeConfigColors::button_active_background},
        {"button.foreground", &ThemeConfigColors::button_foreground},
        {"button.hover.background", &ThemeConfigColors::button_hover_background},
        {"button.danger.background", &ThemeConfigColors::button_danger_background},
        {"button.danger.active.background", &ThemeConfigColors::button_danger_active_background},
        {"button.danger.foreground", &ThemeConfigColors::button_danger_foreground},
        {"button.danger.hover.background", &ThemeConfigColors::button_danger_hover_background},
        {"button.info.background", &ThemeConfigColors::button_info_background},
        {"button.info.active.background", &ThemeConfigColors::button_info_active_background},
        {"button.info.foreground", &ThemeConfigColors::button_info_foreground},
        {"button.info.hover.background", &ThemeConfigColors::button_info_hover_background},
        {"button.primary.background", &ThemeConfigColors::button_primary_background},
        {"button.primary.active.background", &ThemeConfigColors::button_primary_active_background},
        {"button.primary.foreground", &ThemeConfigColors::button_primary_foreground},
        {"button.primary.hover.background", &ThemeConfigColors::button_primary_hover_background},
        {"button.secondary.background", &ThemeConfigColors::button_secondary_background},
        {"button.secondary.active.background", &ThemeConfigColors::button_secondary_active_background},
        {"button.secondary.foreground", &ThemeConfigColors::button_secondary_foreground},
        {"button.secondary.hover.background", &ThemeConfigColors::button_secondary_hover_background},
        {"button.success.background", &ThemeConfigColors::button_success_background},
        {"button.success.active.background", &ThemeConfigColors::button_success_active_background},
        {"button.success.foreground", &ThemeConfigColors::button_success_foreground},
        {"button.success.hover.background", &ThemeConfigColors::button_success_hover_background},
        {"button.warning.background", &ThemeConfigColors::button_warning_background},
        {"button.warning.active.background", &ThemeConfigColors::button_warning_active_background},
        {"button.warning.foreground", &ThemeConfigColors::button_warning_foreground},
        {"button.warning.hover.background", &ThemeConfigColors::button_warning_hover_background},
        {"group_box.background", &ThemeConfigColors::group_box_background},
        {"group_box.foreground", &ThemeConfigColors::group_box_foreground},
        {"group_box.title.foreground", &ThemeConfigColors::group_box_title_foreground},
        {"caret", &ThemeConfigColors::caret},
        {"chart.1", &ThemeConfigColors::chart_1},
        {"chart.2", &ThemeConfigColors::chart_2},
        {"chart.3", &ThemeConfigColors::chart_3},
        {"chart.4", &ThemeConfigColors::chart_4},
        {"chart.5", &ThemeConfigColors::chart_5},
        {"chart_bullish", &ThemeConfigColors::chart_bullish},
        {"chart_bearish", &ThemeConfigColors::chart_bearish},
        {"danger.background", &ThemeConfigColors::danger_background},
        {"danger.active.background", &ThemeConfigColors::danger_active_background},
        {"danger.foreground", &ThemeConfigColors::danger_foreground},
        {"danger.hover.background", &ThemeConfigColors::danger_hover_background},
        {"description_list.label.background", &ThemeConfigColors::description_list_label_background},
        {"description_list.label.foreground", &ThemeConfigColors::description_list_label_foreground},
        {"drag.border", &ThemeConfigColors::drag_border},
        {"drop_target.background", &ThemeConfigColors::drop_target_background},
        {"foreground", &ThemeConfigColors::foreground},
        {"info.background", &ThemeConfigColors::info_background},
        {"info.active.background", &ThemeConfigColors::info_active_background},
        {"info.foreground", &ThemeConfigColors::info_foreground},
        {"info.hover.background", &ThemeConfigColors::info_hover_background},
        {"input.border", &ThemeConfigColors::input_border},
        {"link", &ThemeConfigColors::link},
        {"link.active", &ThemeConfigColors::link_active},
        {"link.hover", &ThemeConfigColors::link_hover},
        {"list.background", &ThemeConfigColors::list_background},
        {"list.active.background", &ThemeConfigColors::list_active_background},
        {"list.active.border", &ThemeConfigColors::list_active_border},
        {"list.even.background", &ThemeConfigColors::list_even_background},
        {"list.head.background", &ThemeConfigColors::list_head_background},
        {"list.hover.background", &ThemeConfigColors::list_hover_background},
        {"muted.background", &ThemeConfigColors::muted_background},
        {"muted.foreground", &ThemeConfigColors::muted_foreground},
        {"popover.background", &ThemeConfigColors::popover_background},
        {"popover.foreground", &ThemeConfigColors::popover_foreground},
        {"primary.background", &ThemeConfigColors::primary_background},
        {"primary.active.background", &ThemeConfigColors::primary_active_background},
        {"primary.foreground", &ThemeConfigColors::primary_foreground},
        {"primary.hover.background", &ThemeConfigColors::primary_hover_background},
        {"progress.bar.background", &ThemeConfigColors::progress_bar_background},
        {"ring", &ThemeConfigColors::ring},
        {"scrollbar.background", &ThemeConfigColors::scrollbar_background},
        {"scrollbar.thumb.background", &ThemeConfigColors::scrollbar_thumb_background},
        {"scrollbar.thumb.hover.background", &ThemeConfigColors::scrollbar_thumb_hover_background},
        {"secondary.background", &ThemeConfigColors::secondary_background},
        {"secondary.active.background", &ThemeConfigColors::secondary_active_background},
        {"secondary.foreground", &ThemeConfigColors::secondary_foreground},
        {"secondary.hover.background", &ThemeConfigColors::secondary_hover_background},
        {"selection.background", &ThemeConfigColors::selection_background},
        {"sidebar.background", &ThemeConfigColors::sidebar_background},
        {"sidebar.accent.background", &ThemeConfigColors::sidebar_accent_background},
        {"sidebar.accent.foreground", &ThemeConfigColors::sidebar_accent_foreground},
        {"sidebar.border", &ThemeConfigColors::sidebar_border},
        {"sidebar.foreground", &ThemeConfigColors::sidebar_foreground},
        {"sidebar.primary.background", &ThemeConfigColors::sidebar_primary_background},
        {"sidebar.primary.foreground", &ThemeConfigColors::sidebar_primary_foreground},
        {"skeleton.background", &ThemeConfigColors::skeleton_background},
        {"slider.background", &ThemeConfigColors::slider_background},
        {"slider.thumb.background", &ThemeConfigColors::slider_thumb_background},
        {"success.background", &ThemeConfigColors::success_background},
        {"success.foreground", &ThemeConfigColors::success_foreground},
        {"success.hover.background", &ThemeConfigColors::success_hover_background},
        {"success.active.background", &ThemeConfigColors::success_active_background},
        {"switch.background", &ThemeConfigColors::switch_background},
        {"switch.thumb.background", &ThemeConfigColors::switch_thumb_background},
        {"tab.background", &ThemeConfigColors::tab_background},
        {"tab.active.background", &ThemeConfigColors::tab_active_background},
        {"tab.active.foreground", &ThemeConfigColors::tab_active_foreground},
        {"tab_bar.background", &ThemeConfigColors::tab_bar_background},
        {"tab_bar.segmented.background", &ThemeConfigColors::tab_bar_segmented_background},
        {"tab.foreground", &ThemeConfigColors::tab_foreground},
        {"table.background", &ThemeConfigColors::table_background},
        {"table.active.background", &ThemeConfigColors::table_active_background},
        {"table.active.border", &ThemeConfigColors::table_active_border},
        {"table.even.background", &ThemeConfigColors::table_even_background},
        {"table.head.background", &ThemeConfigColors::table_head_background},
        {"table.head.foreground", &ThemeConfigColors::table_head_foreground},
        {"table.foot.background", &ThemeConfigColors::table_foot_background},
        {"table.foot.foreground", &ThemeConfigColors::table_foot_foreground},
        {"table.hover.background", &ThemeConfigColors::table_hover_background},
        {"table.row.border", &ThemeConfigColors::table_row_border},
        {"title_bar.background", &ThemeConfigColors::title_bar_background},
        {"title_bar.border", &ThemeConfigColors::title_bar_border},
        {"status_bar.background", &ThemeConfigColors::status_bar_background},
        {"status_bar.border", &ThemeConfigColors::status_bar_border},
        {"tiles.background", &ThemeConfigColors::tiles_background},
        {"warning.background", &ThemeConfigColors::warning_background},
        {"warning.active.background", &ThemeConfigColors::warning_active_background},
        {"warning.hover.background", &ThemeConfigColors::warning_hover_background},
        {"warning.foreground", &ThemeConfigColors::warning_foreground},
        {"overlay", &ThemeConfigColors::overlay},
        {"window.border", &ThemeConfigColors::window_border},
        {"base.blue", &ThemeConfigColors::base_blue},
        {"base.blue.light", &ThemeConfigColors::base_blue_light},
        {"base.cyan", &ThemeConfigColors::base_cyan},
        {"base.cyan.light", &ThemeConfigColors::base_cyan_light},
        {"base.green", &ThemeConfigColors::base_green},
        {"base.green.light", &ThemeConfigColors::base_green_light},
        {"base.magenta", &ThemeConfigColors::base_magenta},
        {"base.magenta.light", &ThemeConfigColors::base_magenta_light},
        {"base.red", &ThemeConfigColors::base_red},
        {"base.red.light", &ThemeConfigColors::base_red_light},
        {"base.yellow", &ThemeConfigColors::base_yellow},
        {"base.yellow.light", &ThemeConfigColors::base_yellow_light},
    };
    return keys;
}

namespace {

// Maps a key name to its member so that find costs one hash lookup instead of a scan over the
// whole table. The map's keys are views, not copies, and a view must not outlive its characters;
// that holds because they come from the rows of keys(), which are built from string literals.
const std::unordered_map<std::string_view, std::optional<std::string> ThemeConfigColors::*>& key_index() {
    // The initialiser calls keys(), so that table finishes construction before this map does and
    // is destroyed after it. The language also guards initialisation of a local static, so threads
    // that meet here on the first lookup see one finished map.
    static const auto index = [] {
        std::unordered_map<std::string_view, std::optional<std::string> ThemeConfigColors::*> out;
        // emplace leaves an existing entry alone, so if a name were listed twice in keys() the
        // first row would win here, while code that walks keys() would still meet both rows. Names
        // have to be unique for the two to agree.
        for (const auto& key : ThemeConfigColors::keys()) out.emplace(key.name, key.member);
        return out;
    }();
    return index;
}

}  // namespace

// Has two kinds of miss that callers must tell apart. A name that is not in the table gives
// nullptr; a known name whose setting was left out gives a valid pointer to an empty optional. For
// "border" with no value set, the result is therefore non-null and has_value() is false. Matching
// is exact, so "button" or "Border" finds nothing.
const std::optional<std::string>* ThemeConfigColors::find(std::string_view key) const {
    auto it = key_index().find(key);
    // The stored member pointer is applied to this object, so the result points inside it and must
    // not be used after the object is gone; a copy of the object has its own members.
    return it == key_index().end() ? nullptr : &(this->*(it->second));
}

// The same lookup for a mutable object: writing through the result changes the setting in place.
// Unknown names are not added, because the set of keys is fixed by the members, so a caller that
// stores values by name has to check for nullptr before it assigns.
std::optional<std::string>* ThemeConfigColors::find(std::string_view key) {
    auto it = key_index().find(key);
    // Both calls to key_index() return the same static map, which is what makes comparing `it`
    // with this end() valid.
    return it == key_index().end() ? nullptr : &(this->*(it->second));
}

}  // namespace theme
