#pragma once
// Theme files: a theme set (a short header and a list of themes), each theme
// with its mode, optional fonts, radii and shadow switch, its colour keys and
// its highlight part. Reading is strict: any fault anywhere yields no set.

#include "component/highlighter/highlight_theme.hpp"
#include "platform/json_fwd.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace theme {

enum class ThemeMode : std::uint8_t { light = 0, dark = 1 };

std::string_view theme_mode_name(ThemeMode mode);

// One optional value per colour key, stored exactly as written (not parsed):
// the resolution decides what a value means. Keys are the dotted names of
// `ThemeConfigColors::keys()`, in reader order (also the order of the array form).
struct ThemeConfigColors {
    std::optional<std::string> accent_background;
    std::optional<std::string> accent_foreground;
    std::optional<std::string> accordion_background;
    std::optional<std::string> background;
    std::optional<std::string> border;
    std::optional<std::string> button_background;
    std::optional<std::string> button_active_background;
    std::optional<std::string> button_foreground;
    std::optional<std::string> button_hover_background;
    std::optional<std::string> button_danger_background;
    std::optional<std::string> button_danger_active_background;
    std::optional<std::string> button_danger_foreground;
    std::optional<std::string> button_danger_hover_background;
    std::optional<std::string> button_info_background;
    std::optional<std::string> button_info_active_background;
    std::optional<std::string> button_info_foreground;
    std::optional<std::string> button_info_hover_background;
    std::optional<std::string> button_primary_background;
    std::optional<std::string> button_primary_active_background;
    std::optional<std::string> button_primary_foreground;
    std::optional<std::string> button_primary_hover_background;
    std::optional<std::string> button_secondary_background;
    std::optional<std::string> button_secondary_active_background;
    std::optional<std::string> button_secondary_foreground;
    std::optional<std::string> button_secondary_hover_background;
    std::optional<std::string> button_success_background;
    std::optional<std::string> button_success_active_background;
    std::optional<std::string> button_success_foreground;
    std::optional<std::string> button_success_hover_background;
    std::optional<std::string> button_warning_background;
    std::optional<std::string> button_warning_active_background;
    std::optional<std::string> button_warning_foreground;
    std::optional<std::string> button_warning_hover_background;
    std::optional<std::string> group_box_background;
    std::optional<std::string> group_box_foreground;
    std::optional<std::string> group_box_title_foreground;
    std::optional<std::string> caret;
    std::optional<std::string> chart_1;
    std::optional<std::string> chart_2;
    std::optional<std::string> chart_3;
    std::optional<std::string> chart_4;
    std::optional<std::string> chart_5;
    std::optional<std::string> chart_bullish;
    std::optional<std::string> chart_bearish;
    std::optional<std::string> danger_background;
    std::optional<std::string> danger_active_background;
    std::optional<std::string> danger_foreground;
    std::optional<std::string> danger_hover_background;
    std::optional<std::string> description_list_label_background;
    std::optional<std::string> description_list_label_foreground;
    std::optional<std::string> drag_border;
    std::optional<std::string> drop_target_background;
    std::optional<std::string> foreground;
    std::optional<std::string> info_background;
    std::optional<std::string> info_active_background;
    std::optional<std::string> info_foreground;
    std::optional<std::string> info_hover_background;
    std::optional<std::string> input_border;
    std::optional<std::string> link;
    std::optional<std::string> link_active;
    std::optional<std::string> link_hover;
    std::optional<std::string> list_background;
    std::optional<std::string> list_active_background;
    std::optional<std::string> list_active_border;
    std::optional<std::string> list_even_background;
    std::optional<std::string> list_head_background;
    std::optional<std::string> list_hover_background;
    std::optional<std::string> muted_background;
    std::optional<std::string> muted_foreground;
    std::optional<std::string> popover_background;
    std::optional<std::string> popover_foreground;
    std::optional<std::string> primary_background;
    std::optional<std::string> primary_active_background;
    std::optional<std::string> primary_foreground;
    std::optional<std::string> primary_hover_background;
    std::optional<std::string> progress_bar_background;
    std::optional<std::string> ring;
    std::optional<std::string> scrollbar_background;
    std::optional<std::string> scrollbar_thumb_background;
    std::optional<std::string> scrollbar_thumb_hover_background;
    std::optional<std::string> secondary_background;
    std::optional<std::string> secondary_active_background;
    std::optional<std::string> secondary_foreground;
    std::optional<std::string> secondary_hover_background;
    std::optional<std::string> selection_background;
    std::optional<std::string> sidebar_background;
    std::optional<std::string> sidebar_accent_background;
    std::optional<std::string> sidebar_accent_foreground;
    std::optional<std::string> sidebar_border;
    std::optional<std::string> sidebar_foreground;
    std::optional<std::string> sidebar_primary_background;
    std::optional<std::string> sidebar_primary_foreground;
    std::optional<std::string> skeleton_background;
    std::optional<std::string> slider_background;
    std::optional<std::string> slider_thumb_background;
    std::optional<std::string> success_background;
    std::optional<std::string> success_foreground;
    std::optional<std::string> success_hover_background;
    std::optional<std::string> success_active_background;
    std::optional<std::string> switch_background;
    std::optional<std::string> switch_thumb_background;
    std::optional<std::string> tab_background;
    std::optional<std::string> tab_active_background;
    std::optional<std::string> tab_active_foreground;
    std::optional<std::string> tab_bar_background;
    std::optional<std::string> tab_bar_segmented_background;
    std::optional<std::string> tab_foreground;
    std::optional<std::string> table_background;
    std::optional<std::string> table_active_background;
    std::optional<std::string> table_active_border;
    std::optional<std::string> table_even_background;
    std::optional<std::string> table_head_background;
    std::optional<std::string> table_head_foreground;
    std::optional<std::string> table_foot_background;
    std::optional<std::string> table_foot_foreground;
    std::optional<std::string> table_hover_background;
    std::optional<std::string> table_row_border;
    std::optional<std::string> title_bar_background;
    std::optional<std::string> title_bar_border;
    std::optional<std::string> status_bar_background;
    std::optional<std::string> status_bar_border;
    std::optional<std::string> tiles_background;
    std::optional<std::string> warning_background;
    std::optional<std::string> warning_active_background;
    std::optional<std::string> warning_hover_background;
    std::optional<std::string> warning_foreground;
    std::optional<std::string> overlay;
    std::optional<std::string> window_border;
    std::optional<std::string> base_blue;
    std::optional<std::string> base_blue_light;
    std::optional<std::string> base_cyan;
    std::optional<std::string> base_cyan_light;
    std::optional<std::string> base_green;
    std::optional<std::string> base_green_light;
    std::optional<std::string> base_magenta;
    std::optional<std::string> base_magenta_light;
    std::optional<std::string> base_red;
    std::optional<std::string> base_red_light;
    std::optional<std::string> base_yellow;
    std::optional<std::string> base_yellow_light;

    struct Key {
        std::string_view name;
        std::optional<std::string> ThemeConfigColors::*member;
    };
    // The 140 keys in reader order.
    static const std::vector<Key>& keys();
    // The value of a key by its dotted name; null for a name that is no key.
    const std::optional<std::string>* find(std::string_view key) const;
    std::optional<std::string>* find(std::string_view key);

    bool operator==(const ThemeConfigColors&) const = default;
};

// One theme of a theme file.
struct ThemeConfig {
    bool is_default = false;
    std::string name;
    ThemeMode mode = ThemeMode::light;
    std::optional<float> font_size;                // "font.size"
    std::optional<std::string> font_family;        // "font.family"
    std::optional<std::string> mono_font_family;   // "mono_font.family"
    std::optional<float> mono_font_size;           // "mono_font.size"
    std::optional<std::uint64_t> radius;           // "radius"
    std::optional<std::uint64_t> radius_lg;        // "radius.lg"
    std::optional<bool> shadow;                    // "shadow"
    ThemeConfigColors colors;                      // "colors"
    // "highlight": the editor, status and syntax colours; absent when missing or null.
    std::optional<component::HighlightThemeStyle> highlight;
};

// One theme file.
struct ThemeSet {
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> url;
    std::vector<ThemeConfig> themes;

    // Reads one whole theme-file text; errors carry line and column.
    static platform::Result<ThemeSet> parse(std::string_view text);
};

// Field reader of "colors": nested objects become dotted keys, the long link
// keys fold into the short ones, null gives every key absent, and an array of
// 140 values is the positional form.
bool deserialize_theme_colors(platform::json::Reader& reader, ThemeConfigColors& out);

// The nested-to-dotted walk of a "colors" object: entries of `value` go into
// `out` under `prefix`; a path met again keeps its place and takes the later value.
void flatten(std::string_view prefix, platform::json::Value value, platform::json::Value& out);

const platform::json::Enum<ThemeMode>& json_enum(platform::json::Tag<ThemeMode>);
const platform::json::Record<ThemeConfigColors>& json_record(platform::json::Tag<ThemeConfigColors>);
const platform::json::Record<ThemeConfig>& json_record(platform::json::Tag<ThemeConfig>);
const platform::json::Record<ThemeSet>& json_record(platform::json::Tag<ThemeSet>);

}  // namespace theme
