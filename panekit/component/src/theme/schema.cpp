/*
 * Turns JSON theme text into theme structs by way of field records, each built once on first use.
 * ThemeSet::parse starts the read. A theme's colors take their own path: deserialize_theme_colors
 * flattens nested groups to dotted keys, folds the long link keys into their short forms, and only
 * then hands the flat object to the colors record.
 */
#include "component/theme/schema.hpp"
#include "platform/json.hpp"

#include <string>

namespace json = platform::json;

namespace theme {

const json::Enum<ThemeMode>& json_enum(json::Tag<ThemeMode>) {
    static const json::Enum<ThemeMode> e("ThemeMode", {{"light", ThemeMode::light}, {"dark", ThemeMode::dark}});
    return e;
}

const json::Record<ThemeConfigColors>& json_record(json::Tag<ThemeConfigColors>) {
    static const auto record = [] {
        json::Record<ThemeConfigColors> r("ThemeConfigColors");
        // The record's keys come from ThemeConfigColors::keys(), so a key added there is readable
        // with no edit here.
        for (const auto& key : ThemeConfigColors::keys()) r.field(std::string(key.name), key.member);
        return r;
    }();
    return record;
}

// Walks depth first, joining keys with dots: {"link": {"hover": "x"}} yields "link.hover". Arrays
// and nulls count as leaves, and an empty group leaves no trace. When {"a.b": 1, "a": {"b": 2}}
// gives one path twice, the value visited last stays.
void flatten(std::string_view prefix, json::Value value, json::Value& out) {
    if (!out.is_object()) out = json::Value::object();
    for (auto& [key, child] : value.items()) {
        std::string path = prefix.empty() ? key : std::string(prefix) + "." + key;
        if (child.is_object()) {
            flatten(path, std::move(child), out);
        } else {
            out[path] = std::move(child);  // an existing path keeps its place
        }
    }
}

namespace {

// A short link key written as such beats its long form, wherever either stands.
void fold_link_keys(json::Value& flat) {
    static constexpr std::pair<const char*, const char*> folds[] = {
        {"link.foreground", "link"},
        {"link.active.foreground", "link.active"},
        {"link.hover.foreground", "link.hover"},
    };
    for (const auto& [long_key, short_key] : folds) {
        auto it = flat.find(long_key);
        if (it == flat.end()) continue;
        // Take the value out before the erase, which ends the iterator.
        json::Value value = std::move(*it);
        flat.erase(long_key);
        // The long key is gone by now either way; its value survives only if no short key was
        // present.
        if (!flat.contains(short_key)) flat[short_key] = std::move(value);
    }
}

bool read_highlight(json::Reader& reader, std::optional<component::HighlightThemeStyle>& out) {
    if (reader.consume_null()) {
        out.reset();
        return true;
    }
    // Read into a local so that a failure leaves out untouched.
    component::HighlightThemeStyle style;
    if (!component::read_highlight_theme_style(reader, style)) return false;
    out = std::move(style);
    return true;
}

}  // namespace

bool deserialize_theme_colors(json::Reader& reader, ThemeConfigColors& out) {
    // The error text below spells this number out again, so change both together.
    constexpr std::size_t key_count = 140;
    json::Value value;
    if (!reader.read_value(value)) return false;
    if (value.is_null()) {
        out = ThemeConfigColors{};
        return true;
    }
    if (value.is_object()) {
        json::Value flat = json::Value::object();
        flatten("", std::move(value), flat);
        fold_link_keys(flat);
        return reader.read_from(flat, out);
    }
    // An array of 139 elements fails here; one of 140 or more goes on to read_from.
    if (value.is_array() && value.size() < key_count)
        return reader.fail("invalid length " + std::to_string(value.size()) +
                           ", expected struct ThemeConfigColors with 140 elements");
    return reader.read_from(value, out);  // the array form, or the wrong-type error
}

const json::Record<ThemeConfig>& json_record(json::Tag<ThemeConfig>) {
    using C = ThemeConfig;
    // The dots in these names are plain key text, since flatten runs only on what lies under
    // "colors".
    static const auto record = json::Record<C>("ThemeConfig")
                                   .field("is_default", &C::is_default)
                                   .field("name", &C::name)
                                   .field("mode", &C::mode)
                                   .field("font.size", &C::font_size)
                                   .field("font.family", &C::font_family)
                                   .field("mono_font.family", &C::mono_font_family)
                                   .field("mono_font.size", &C::mono_font_size)
                                   .field("radius", &C::radius)
                                   .field("radius.lg", &C::radius_lg)
                                   .field("shadow", &C::shadow)
                                   .field("colors", &C::colors, deserialize_theme_colors)
                                   .field("highlight", &C::highlight, read_highlight);
    return record;
}

const json::Record<ThemeSet>& json_record(json::Tag<ThemeSet>) {
    using S = ThemeSet;
    static const auto record = json::Record<S>("ThemeSet")
                                   .field("name", &S::name)
                                   .field("author", &S::author)
                                   .field("url", &S::url)
                                   .field("themes", &S::themes);
    return record;
}

platform::Result<ThemeSet> ThemeSet::parse(std::string_view text) { return json::read<ThemeSet>(text); }

}  // namespace theme
