/*
 * Turns theme JSON into a HighlightThemeStyle and answers which style a capture name gets. Parsing
 * runs through JSON records whose field readers take null as unset, check colours and font
 * weights, and report failures through the json::Reader. The syntax styles sit in one array in the
 * order of SyntaxColors::names(), an order that the name lookup and the JSON record share. Callers
 * come in with an open reader, or with a json::Value or text; on those two routes a Holder lets a
 * null theme come back as an empty optional.
 */
#include "component/highlighter/highlight_theme.hpp"

#include "platform/unicode.hpp"
#include "platform/json.hpp"

#include <algorithm>

namespace component {

namespace json = platform::json;

// The position of a name is also its index in entries: index_of returns it, and json_record binds
// each key to the slot with the same number. Renaming a string here changes the JSON key that
// themes must use.
const std::array<std::string_view, SyntaxColors::count>& SyntaxColors::names() {
    static constexpr std::array<std::string_view, count> table = {
        "attribute", "boolean", "comment", "comment.doc", "constant", "constructor", "embedded", "emphasis",
        "emphasis.strong", "enum", "function", "hint", "keyword", "label", "link_text", "link_uri", "number",
        "operator", "predictive", "preproc", "primary", "property", "punctuation", "punctuation.bracket",
        "punctuation.delimiter", "punctuation.list_marker", "punctuation.special", "string", "string.escape",
        "string.regex", "string.special", "string.special.symbol", "tag", "tag.doctype", "text.code.span",
        "text.literal", "title", "type", "variable", "variable.special", "variant",
    };
    return table;
}

std::optional<std::size_t> SyntaxColors::index_of(std::string_view name) {
    const auto& table = names();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == name) return i;
    }
    return std::nullopt;
}

std::optional<ThemeStyle>& SyntaxColors::entry(std::string_view name) {
    // Writes to an unknown name land here and are dropped. One per thread:
    // code blocks are highlighted on several threads at once.
    thread_local std::optional<ThemeStyle> nowhere;
    auto index = index_of(name);
    if (!index) {
        // Unknown names share this slot within a thread, so it is emptied first; a value written
        // for one unknown name would otherwise show up under the next.
        nowhere.reset();
        return nowhere;
    }
    return entries[*index];
}

platform::HighlightStyle ThemeStyle::to_highlight_style() const {
    platform::HighlightStyle style;
    style.color = color;
    if (font_weight) style.font_weight = static_cast<float>(*font_weight);
    if (font_style) {
        // "underline" is read but draws no underline: it means the normal style.
        style.font_style = *font_style == FontStyle::italic ? platform::FontStyle::italic : platform::FontStyle::normal;
    }
    return style;
}

// Tries the full name, then only the part before its first dot. With no style for
// string.special.symbol the second try is string, not string.special; function.method, which is
// not in the table, is answered by function. A known name whose entry is unset falls back just as
// an unknown one does.
std::optional<platform::HighlightStyle> SyntaxColors::style(std::string_view name) const {
    for (int attempt = 0; attempt < 2 && !name.empty(); ++attempt) {
        if (auto index = index_of(name); index && entries[*index]) return entries[*index]->to_highlight_style();
        auto dot = name.find('.');
        if (dot == std::string_view::npos) break;
        name = name.substr(0, dot);
    }
    return std::nullopt;
}

// Takes # and 3, 4, 6 or 8 hex digits, with white space around them trimmed. The error quotes the
// text as it was given, before trimming.
platform::Result<platform::Hsla> parse_highlight_color(std::string_view text) {
    std::string_view trimmed = platform::unicode::trim(text);
    auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // On empty input this wraps to a huge number. The condition below tests empty() before it
    // looks at trimmed[0] or digits, and that order must stay.
    std::size_t digits = trimmed.size() - 1;
    if (trimmed.empty() || trimmed[0] != '#' || !(digits == 3 || digits == 4 || digits == 6 || digits == 8) ||
        !std::all_of(trimmed.begin() + 1, trimmed.end(), is_hex)) {
        return platform::Error("invalid hex color: " + std::string(text));
    }
    auto rgba = platform::parse_hex_color(trimmed);
    if (!rgba) return rgba.error();
    return rgba->to_hsla();
}

namespace {

// Null clears the colour and counts as success. out is assigned only after the text has parsed, so
// a bad colour leaves the earlier value in place.
bool read_color(json::Reader& r, std::optional<platform::Hsla>& out) {
    if (r.consume_null()) {
        out.reset();
        return true;
    }
    std::string text;
    if (r.peek() != json::Reader::Kind::string) return r.fail_invalid_type("a color string");
    if (!r.read_string(text)) return false;
    auto color = parse_highlight_color(text);
    if (!color) return r.fail(color.error().message());
    out = *color;
    return true;
}

bool read_font_weight(json::Reader& r, std::optional<std::uint16_t>& out) {
    if (r.consume_null()) {
        out.reset();
        return true;
    }
    if (r.peek() != json::Reader::Kind::unsigned_integer) return r.fail_invalid_type("a font weight");
    std::uint64_t value = 0;
    if (!r.read_unsigned(value, 900, "u16")) return false;
    // Zero is a multiple of 100, so it takes the lower bound to reject it; 450 fails the remainder
    // test and 400 passes.
    if (value < 100 || value % 100 != 0) return r.fail("invalid font weight " + std::to_string(value));
    out = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

const json::Enum<FontStyle>& json_enum(json::Tag<FontStyle>) {
    static const json::Enum<FontStyle> e(
        "FontStyle", {{"normal", FontStyle::normal}, {"italic", FontStyle::italic}, {"underline", FontStyle::underline}});
    return e;
}

const json::Record<ThemeStyle>& json_record(json::Tag<ThemeStyle>) {
    static const auto record = json::Record<ThemeStyle>("ThemeStyle")
                                   .field("color", &ThemeStyle::color, read_color)
                                   .field("font_style", &ThemeStyle::font_style)
                                   .field("font_weight", &ThemeStyle::font_weight, read_font_weight);
    return record;
}

namespace {

// Accepts null, an object or an array. The style is built in a local and moved to out at the end,
// so a failure half-way leaves out unchanged.
bool read_theme_style(json::Reader& r, std::optional<ThemeStyle>& out) {
    if (r.consume_null()) {
        out.reset();
        return true;
    }
    ThemeStyle style;
    if (r.peek() == json::Reader::Kind::array) {
        // The array form has exactly the three fields.
        json::Value items;
        // The array is read whole first because its length must be checked before the fields are
        // filled.
        if (!r.read_value(items)) return false;
        if (items.size() != 3) {
            return r.fail("invalid length " + std::to_string(items.size()) +
                          ", expected struct ThemeStyle with 3 elements");
        }
        if (!r.read_from(items, style)) return false;
    } else if (!json_record(json::Tag<ThemeStyle>{}).read(r, style)) {
        return false;
    }
    out = std::move(style);
    return true;
}

}  // namespace

const json::Record<SyntaxColors>& json_record(json::Tag<SyntaxColors>) {
    static const auto record = [] {
        auto r = json::Record<SyntaxColors>("SyntaxColors");
        for (std::size_t i = 0; i < SyntaxColors::count; ++i) {
            // The lambda captures i by value because the record is static and outlives the loop.
            r.field(std::string(SyntaxColors::names()[i]),
                    [i](SyntaxColors& colors) -> std::optional<ThemeStyle>& { return colors.entries[i]; },
                    read_theme_style);
            // Themes may also spell this key with an underscore.
            if (SyntaxColors::names()[i] == "comment.doc") r.alias("comment_doc");
        }
        return r;
    }();
    return record;
}

namespace {

bool read_syntax_colors(json::Reader& r, SyntaxColors& out) {
    if (r.peek() == json::Reader::Kind::array) {
        json::Value items;
        if (!r.read_value(items)) return false;
        // The test follows SyntaxColors::count, but the 41 in the message is written out, so
        // adding a name means changing the message too.
        if (items.size() != SyntaxColors::count) {
            return r.fail("invalid length " + std::to_string(items.size()) +
                          ", expected struct SyntaxColors with 41 elements");
        }
        return r.read_from(items, out);
    }
    return json_record(json::Tag<SyntaxColors>{}).read(r, out);
}

using S = HighlightThemeStyle;

const json::Record<S>& highlight_record() {
    static const auto record = [] {
        auto r = json::Record<S>("HighlightThemeStyle");
        r.field("editor.background", &S::editor_background, read_color)
            .field("editor.foreground", &S::editor_foreground, read_color)
            .field("editor.active_line.background", &S::editor_active_line_background, read_color)
            .field("editor.line_number", &S::editor_line_number, read_color)
            .field("editor.active_line_number", &S::editor_active_line_number, read_color)
            .field("editor.invisible", &S::editor_invisible, read_color)
            .field("editor.gutter.background", &S::editor_gutter_background, read_color);
        using Status = std::optional<platform::Hsla> StatusColors::*;
        // These keys sit beside the editor.* keys in the same JSON object, although their values
        // live in the nested status struct. The member pointer in each row lets one lambda serve
        // them: for error.border it returns s.status.error_border.
        const std::pair<const char*, Status> status[] = {
            {"error", &StatusColors::error},
            {"error.background", &StatusColors::error_background},
            {"error.border", &StatusColors::error_border},
            {"warning", &StatusColors::warning},
            {"warning.background", &StatusColors::warning_background},
            {"warning.border", &StatusColors::warning_border},
            {"info", &StatusColors::info},
            {"info.background", &StatusColors::info_background},
            {"info.border", &StatusColors::info_border},
            {"success", &StatusColors::success},
            {"success.background", &StatusColors::success_background},
            {"success.border", &StatusColors::success_border},
            {"hint", &StatusColors::hint},
            {"hint.background", &StatusColors::hint_background},
            {"hint.border", &StatusColors::hint_border},
        };
        for (const auto& [key, member] : status) {
            r.field(key, [member](S& s) -> std::optional<platform::Hsla>& { return s.status.*member; }, read_color);
        }
        r.field("syntax", &S::syntax, read_syntax_colors).required();
        return r;
    }();
    return record;
}

}  // namespace

bool read_highlight_theme_style(json::Reader& reader, HighlightThemeStyle& out) {
    // Only the object form is accepted at this level, unlike ThemeStyle and SyntaxColors, which
    // also take an array.
    if (reader.peek() != json::Reader::Kind::object) return reader.fail_invalid_type("struct HighlightThemeStyle");
    return highlight_record().read(reader, out);
}

namespace {

// Makes null a valid result: json::from_value and json::read fill a Holder, and an empty value in
// it means that the JSON was null.
struct Holder {
    std::optional<HighlightThemeStyle> value;
};

bool read_holder(json::Reader& r, Holder& out) {
    if (r.consume_null()) return true;
    HighlightThemeStyle style;
    if (!read_highlight_theme_style(r, style)) return false;
    out.value = std::move(style);
    return true;
}

}  // namespace

}  // namespace component

namespace platform::json {
// The specialization must be declared before from_value<Holder> and read<Holder> are used below,
// so namespace component is closed and opened again around it.
template <>
struct Codec<component::Holder> {
    static bool read(Reader& r, component::Holder& out) { return component::read_holder(r, out); }
    static Value write(const component::Holder&) { return Value(); }
};
}  // namespace platform::json

namespace component {

// There are three outcomes: an error, an empty optional for JSON null, or a style. Callers have to
// test the optional as well as the result.
platform::Result<std::optional<HighlightThemeStyle>> read_highlight_theme_style(const json::Value& value) {
    auto holder = json::from_value<Holder>(value);
    if (!holder) return holder.error();
    return std::move(holder->value);
}

platform::Result<std::optional<HighlightThemeStyle>> parse_highlight_theme_style(std::string_view json_text) {
    auto holder = json::read<Holder>(json_text);
    if (!holder) return holder.error();
    return std::move(holder->value);
}

}  // namespace component
