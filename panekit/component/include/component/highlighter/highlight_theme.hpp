#pragma once
// The part of a theme that colours code: editor colours, status colours and the
// styles of the highlight capture names. Read from a theme's "highlight" object;
// `HighlightTheme` resolves capture names to styles for the highlighter.

#include "platform/color.hpp"
#include "platform/highlight_style.hpp"
#include "platform/json_fwd.hpp"
#include "platform/result.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace theme {
enum class ThemeMode : std::uint8_t;  // light = 0, dark = 1
}

namespace component {

enum class FontStyle : std::uint8_t { normal, italic, underline };

struct ThemeStyle {
    std::optional<platform::Hsla> color;
    std::optional<FontStyle> font_style;
    std::optional<std::uint16_t> font_weight;  // 100, 200, ... 900

    bool operator==(const ThemeStyle&) const = default;
    platform::HighlightStyle to_highlight_style() const;
};

// The styles of the capture names, in table order.
struct SyntaxColors {
    static constexpr std::size_t count = 41;
    static const std::array<std::string_view, count>& names();
    static std::optional<std::size_t> index_of(std::string_view name);

    std::array<std::optional<ThemeStyle>, count> entries{};

    // The entry of `name`, else of its first dotted component; none when neither is set.
    std::optional<platform::HighlightStyle> style(std::string_view name) const;
    // The slot of a table name; for any other name an emptied scratch slot of
    // the calling thread, so a write to it changes nothing.
    std::optional<ThemeStyle>& entry(std::string_view name);

    bool operator==(const SyntaxColors&) const = default;
};

struct StatusColors {
    std::optional<platform::Hsla> error, error_background, error_border;
    std::optional<platform::Hsla> warning, warning_background, warning_border;
    std::optional<platform::Hsla> info, info_background, info_border;
    std::optional<platform::Hsla> success, success_background, success_border;
    std::optional<platform::Hsla> hint, hint_background, hint_border;

    bool operator==(const StatusColors&) const = default;
};

struct HighlightThemeStyle {
    std::optional<platform::Hsla> editor_background;
    std::optional<platform::Hsla> editor_foreground;
    std::optional<platform::Hsla> editor_active_line_background;
    std::optional<platform::Hsla> editor_line_number;
    std::optional<platform::Hsla> editor_active_line_number;
    std::optional<platform::Hsla> editor_invisible;
    std::optional<platform::Hsla> editor_gutter_background;
    StatusColors status;
    SyntaxColors syntax;

    bool operator==(const HighlightThemeStyle&) const = default;
};

const platform::json::Enum<FontStyle>& json_enum(platform::json::Tag<FontStyle>);
const platform::json::Record<ThemeStyle>& json_record(platform::json::Tag<ThemeStyle>);
const platform::json::Record<SyntaxColors>& json_record(platform::json::Tag<SyntaxColors>);

// Reads a "highlight" value (an object; null means none). Strict: a wrong type,
// a malformed colour, an unknown font style or weight, a missing "syntax", an
// array of the wrong length or a repeated key fails the whole value.
platform::Result<std::optional<HighlightThemeStyle>> read_highlight_theme_style(const platform::json::Value& value);
platform::Result<std::optional<HighlightThemeStyle>> parse_highlight_theme_style(std::string_view json_text);
bool read_highlight_theme_style(platform::json::Reader& reader, HighlightThemeStyle& out);

// A colour of the highlight part: "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa",
// white space around it ignored.
platform::Result<platform::Hsla> parse_highlight_color(std::string_view text);

// Immutable once built; shared by handle.
class HighlightTheme final : public platform::HighlightStyleResolver {
public:
    HighlightTheme(std::string name, theme::ThemeMode appearance, HighlightThemeStyle style)
        : name_(std::move(name)), appearance_(appearance), style_(std::move(style)) {}

    // The highlight themes of the embedded "default-light" and "default-dark"
    // themes, built once; every call hands out a handle to the same theme.
    static std::shared_ptr<const HighlightTheme> default_light();
    static std::shared_ptr<const HighlightTheme> default_dark();

    const std::string& name() const { return name_; }
    theme::ThemeMode appearance() const { return appearance_; }
    const HighlightThemeStyle& style() const { return style_; }

    std::optional<platform::HighlightStyle> style(std::string_view capture) const override {
        return style_.syntax.style(capture);
    }

private:
    std::string name_;
    theme::ThemeMode appearance_;
    HighlightThemeStyle style_;
};

using SharedHighlightTheme = std::shared_ptr<const HighlightTheme>;

}  // namespace component
