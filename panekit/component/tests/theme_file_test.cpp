/*
 * Feeds theme JSON to ThemeSet::parse and checks either the records that come back or the text of
 * the error. The small readers wrap a theme or a colour value in a set of one theme, so a case
 * states only the part under test. The refusal tables call parse directly, since a failed parse is
 * the result they want. Colours follow other rules than the rest of a theme: their nested objects
 * and dotted keys are flattened into one path. No state is shared between the tests.
 */
#include "component/theme/schema.hpp"

#include <gtest/gtest.h>

#include <string>

namespace theme_file_test {

using namespace theme;

namespace {

// A set with one theme whose body is `theme`.
std::string one_theme(const std::string& theme) { return R"({"themes": [)" + theme + "]}"; }

// Uses EXPECT_TRUE because the fatal gtest assertions return without a value and so cannot stand
// in a function that returns one. A failed parse is recorded together with its text and message,
// and a default record is returned, so the caller never reads a theme that is not there.
ThemeConfig read_one(const std::string& theme) {
    auto set = ThemeSet::parse(one_theme(theme));
    EXPECT_TRUE(set.ok()) << theme << ": " << (set.ok() ? "" : set.error().message());
    if (!set.ok() || set->themes.size() != 1) return {};
    return set->themes[0];
}

// The argument is the whole JSON value of "colors", so callers can pass an object, an array or
// null.
ThemeConfigColors read_colors(const std::string& colors) { return read_one(R"({"colors": )" + colors + "}").colors; }

}  // namespace

TEST(ThemeFile, EmptyForms) {
    auto set = ThemeSet::parse("{}");
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(set->name, "");
    EXPECT_FALSE(set->author);
    EXPECT_FALSE(set->url);
    EXPECT_TRUE(set->themes.empty());

    // A missing name reads as an empty string and a missing mode as light. The options stay empty
    // instead, which lets applying a theme tell "not given" from a given value.
    ThemeConfig t = read_one("{}");
    EXPECT_FALSE(t.is_default);
    EXPECT_EQ(t.name, "");
    EXPECT_EQ(t.mode, ThemeMode::light);
    EXPECT_FALSE(t.font_size || t.font_family || t.mono_font_family || t.mono_font_size || t.radius || t.radius_lg ||
                 t.shadow || t.highlight);
    EXPECT_EQ(t.colors, ThemeConfigColors{});
}

TEST(ThemeFile, Members) {
    // Here a dot is part of the key: "font.size" is one key and not a path, unlike the keys inside
    // "colors".
    ThemeConfig t = read_one(R"({
        "is_default": true, "name": "Solar \u00e9", "mode": "dark",
        "font.size": 14, "font.family": " Inter ", "mono_font.family": "Fira Mono", "mono_font.size": 13.5,
        "radius": 4, "radius.lg": 18446744073709551615, "shadow": false,
        "font": {"size": 30}, "$schema": [1, {"x": null}],
        "highlight": {"syntax": {}}
    })");
    EXPECT_TRUE(t.is_default);
    EXPECT_EQ(t.name, "Solar \xc3\xa9");
    EXPECT_EQ(t.mode, ThemeMode::dark);
    EXPECT_EQ(t.font_size, 14.0f);  // the nested "font" object is a key outside the record
    // Spaces at the ends of a string are kept.
    EXPECT_EQ(t.font_family, " Inter ");
    EXPECT_EQ(t.mono_font_family, "Fira Mono");
    EXPECT_EQ(t.mono_font_size, 13.5f);
    EXPECT_EQ(t.radius, 4u);
    // This is 2^64 - 1, the largest u64. A double would round it to 2^64, so the reader has to
    // keep integers as integers.
    EXPECT_EQ(t.radius_lg, 18446744073709551615ull);
    EXPECT_EQ(t.shadow, false);
    ASSERT_TRUE(t.highlight);
    // An empty "syntax" gives a highlight part that is present but has nothing set, which differs
    // from having no highlight part.
    EXPECT_EQ(*t.highlight, component::HighlightThemeStyle{});

    // A mode may also be written as an object whose single key is the variant and whose value is
    // null.
    EXPECT_EQ(read_one(R"({"mode": {"dark": null}})").mode, ThemeMode::dark);
    // For an option, null means the same as leaving the key out. The name and the mode do not
    // accept it, as the refused cases show.
    EXPECT_FALSE(read_one(R"({"font.size": null, "author": null, "highlight": null})").font_size);
    EXPECT_FALSE(read_one(R"({"font": {"size": 12}})").font_size);
    // Sizes of zero or below read (applying ignores them).
    EXPECT_EQ(read_one(R"({"font.size": -3})").font_size, -3.0f);

    auto set = ThemeSet::parse(R"({"name": "S", "author": null, "url": "u", "_ref": "x", "themes": []})");
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(set->name, "S");
    EXPECT_FALSE(set->author);
    EXPECT_EQ(set->url, "u");

    // Array forms.
    set = ThemeSet::parse(R"(["Named", null, null, []])");
    // In an array the position picks the member: the name is first and the themes are fourth, with
    // null for the two options between them.
    ASSERT_TRUE(set.ok()) << set.error().message();
    EXPECT_EQ(set->name, "Named");
    // A theme in array form may stop early. These four elements are the default flag, name, mode
    // and font size, and the members after them keep their defaults.
    set = ThemeSet::parse(R"({"themes": [[true, "arr", "dark", 12]]})");
    ASSERT_TRUE(set.ok()) << set.error().message();
    EXPECT_EQ(set->themes[0].name, "arr");
    EXPECT_EQ(set->themes[0].mode, ThemeMode::dark);
    EXPECT_EQ(set->themes[0].font_size, 12.0f);

    // The same name twice in one file reads both.
    set = ThemeSet::parse(R"({"themes": [{"name": "a"}, {"name": "a", "mode": "dark"}]})");
    // Parsing does not compare names. Which of two equal names counts is settled when the registry
    // loads them.
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(set->themes.size(), 2u);
}

TEST(ThemeFile, Refused) {
    struct Case {
        std::string text;
        const char* error;  // a part of the message
    };
    // Three rules are easy to miss here. An integer is judged by its spelling, so 1e1 is refused
    // for "radius" although it equals ten. A member that may be left out may still refuse null, as
    // "themes", "mode" and "name" do. A repeated field fails even when both values are equal.
    const Case cases[] = {
        {"[1, 2", "line 1 column"},
        {"\"text\"", "invalid type: string \"text\", expected struct ThemeSet"},
        {"{\"themes\": [5]}", "invalid type: integer `5`, expected struct ThemeConfig"},
        {"{\"themes\": null}", "invalid type: null, expected a sequence"},
        {"{\"themes\": {}}", "invalid type: map, expected a sequence"},
        {one_theme(R"({"mode": "Dark"})"), "unknown variant `Dark`, expected `light` or `dark`"},
        {one_theme(R"({"mode": ""})"), "unknown variant ``, expected `light` or `dark`"},
        {one_theme(R"({"mode": null})"), "invalid type: null"},
        {one_theme(R"({"mode": 1})"), "invalid type: integer `1`"},
        {one_theme(R"({"radius": 4.0})"), "expected u64"},
        {one_theme(R"({"radius": -1})"), "expected u64"},
        {one_theme(R"({"radius": 1e1})"), "expected u64"},
        {one_theme(R"({"is_default": "true"})"), "invalid type: string \"true\", expected a boolean"},
        {one_theme(R"({"name": null})"), "invalid type: null, expected a string"},
        {one_theme(R"({"name": "a", "name": "b"})"), "duplicate field `name`"},
        {one_theme(R"({"shadow": 1})"), "expected a boolean"},
        {one_theme(R"({"highlight": "x"})"), "expected struct HighlightThemeStyle"},
        {"{\"name\": \"a\", \"name\": \"a\"}", "duplicate field `name`"},
        {"// comment\n{}", "line 1 column 1"},
        {"{\"themes\": [],}", "line 1"},
        {"\xef\xbb\xbf{}", "line 1 column 1"},
        {"{} {}", "trailing characters"},
        {"[\"n\", null, null, [], 5]", "invalid length 5, expected fewer elements in array"},
        // One bad theme among good ones fails the file.
        {R"({"themes": [{"name": "good"}, {"name": "bad", "radius": "4"}]})", "expected u64"},
    };
    // The fatal check comes first because the line after it reads the error, which exists only
    // when the parse failed. A wrong message does not stop the loop, so the remaining rows still
    // run.
    for (const Case& c : cases) {
        auto set = ThemeSet::parse(c.text);
        ASSERT_FALSE(set.ok()) << c.text;
        EXPECT_NE(set.error().message().find(c.error), std::string::npos) << c.text << "\n  got: " << set.error().message();
    }
}

TEST(ThemeFile, HighlightPartReadWithTheFile) {
    ThemeConfig t = read_one(R"({"name": "Ink", "highlight": {
        "editor.background": "#fff", "error": " #FF000080 ", "conflict": {"any": [1]},
        "syntax": {"keyword": {"color": "#a449ab", "font_weight": 700}, "comment_doc": {"font_style": "italic"}}
    }})");
    ASSERT_TRUE(t.highlight);
    // The short form doubles each digit, so "#fff" equals "#ffffff".
    EXPECT_EQ(t.highlight->editor_background, platform::parse_hex_color("#ffffff")->to_hsla());
    ASSERT_TRUE(t.highlight->status.error);
    // The spaces around this colour were accepted, and the last pair of digits is the alpha: 0x80
    // is 128, and 128 / 255 is about 0.5.
    EXPECT_FLOAT_EQ(t.highlight->status.error->a, 128.0f / 255.0f);
    // The file has no "keyword.function", so the lookup falls back to the part before the dot,
    // "keyword".
    auto keyword = t.highlight->syntax.style("keyword.function");
    ASSERT_TRUE(keyword);
    EXPECT_EQ(keyword->font_weight, 700.0f);
    // The file has no plain "comment" to fall back to, so this match comes from "comment_doc",
    // another spelling of the same key.
    EXPECT_TRUE(t.highlight->syntax.style("comment.doc"));
    // The positional form of a theme carries it last.
    auto set = ThemeSet::parse(R"({"themes": [[false, "p", "dark", null, null, null, null, null, null, null, null,
        {"syntax": {"tag": {}}}]]})");
    // Highlight is the twelfth element. The eight nulls before it stand for the unset options and
    // the colours.
    ASSERT_TRUE(set.ok()) << set.error().message();
    ASSERT_TRUE(set->themes[0].highlight);
    // Falls back to "tag". Its style is empty, yet it counts as present.
    EXPECT_TRUE(set->themes[0].highlight->syntax.style("tag.doctype"));

    // A fault in the highlight part fails the whole file, saying what and where.
    struct Case {
        const char* highlight;
        const char* error;  // a part of the message
    };
    // "syntax" is the one field the first row misses, so a highlight part cannot leave it out. The
    // dotted and underscored spellings name one field, so using both is a duplicate.
    const Case cases[] = {
        {R"({"editor.background": "#fff"})", "missing field `syntax`"},
        {R"({"syntax": {}, "error": "red.500"})", "invalid hex color: red.500"},
        {R"({"syntax": {}, "hint": "#12345"})", "invalid hex color: #12345"},
        {R"({"syntax": {"tag": {"font_weight": 450}}})", "invalid font weight 450"},
        {R"({"syntax": {"tag": {"font_style": "bold"}}})", "unknown variant `bold`"},
        {R"({"syntax": [null, null, null]})", "struct SyntaxColors with 41 elements"},
        {R"({"syntax": {"comment.doc": {}, "comment_doc": {}}})", "duplicate field"},
        {R"({"syntax": {}, "hint": "#fff", "hint": "#000"})", "duplicate field"},
        {R"([])", "struct HighlightThemeStyle"},
    };
    for (const Case& c : cases) {
        const std::string text = R"({"themes": [{"name": "fine"}, {"name": "x",
            "highlight": )" + std::string(c.highlight) + "}]}";
        auto set = ThemeSet::parse(text);
        ASSERT_FALSE(set.ok()) << c.highlight;
        const std::string message = set.error().message();
        EXPECT_NE(message.find(c.error), std::string::npos) << c.highlight << "\n  got: " << message;
        EXPECT_NE(message.find("at line 2 column"), std::string::npos) << message;
    }
}

TEST(ThemeFile, ErrorsCarryLineAndColumn) {
    auto set = ThemeSet::parse("{\n  \"themes\": [\n    {\"radius\": 4.5}\n  ]\n}");
    ASSERT_FALSE(set.ok());
    EXPECT_NE(set.error().message().find("at line 3 column"), std::string::npos) << set.error().message();
}

TEST(ThemeFile, NestingLimit) {
    // Skipped values are not counted; read ones are: "colors" is read whole.
    std::string deep_skipped(200, '[');
    // At 200 levels this is deeper than the 130 objects refused below, so its acceptance shows
    // that depth is not counted while skipping.
    deep_skipped += std::string(200, ']');
    EXPECT_TRUE(ThemeSet::parse("{\"x\": " + deep_skipped + "}").ok());
    std::string deep_colors;
    for (int i = 0; i < 130; ++i) deep_colors += "{\"a\": ";
    deep_colors += "1" + std::string(130, '}');
    // The brackets balance and the path a.a.a... names no colour, so depth alone can cause the
    // failure. The set, its array and the theme add three more levels. The exact limit is not
    // pinned here.
    auto set = ThemeSet::parse(one_theme("{\"colors\": " + deep_colors + "}"));
    EXPECT_FALSE(set.ok());
}

TEST(ThemeColors, FlatteningAndForms) {
    const std::string forms[] = {
        R"({"tab": {"active": {"background": "#123"}}})",
        R"({"tab.active": {"background": "#123"}})",
        R"({"tab.active.background": "#123"})",
        R"({"": {"tab.active.background": "#123"}})",
    };
    // Nesting and dots are interchangeable, and an empty key adds nothing to the path, not even a
    // leading dot.
    for (const auto& form : forms) EXPECT_EQ(read_colors(form).tab_active_background, "#123") << form;

    EXPECT_EQ(read_colors("null"), ThemeConfigColors{});
    EXPECT_EQ(read_colors("{}"), ThemeConfigColors{});

    // Later in the walk wins.
    EXPECT_EQ(read_colors(R"({"primary": {"background": "a"}, "primary.background": "b"})").primary_background, "b");
    // The same two entries in the other order give the other value.
    EXPECT_EQ(read_colors(R"({"primary.background": "b", "primary": {"background": "a"}})").primary_background, "a");
    // A repeated key in one object: last value, at the place of the first.
    EXPECT_EQ(read_colors(R"({"border": "a", "border": "b"})").border, "b");
    // The repeated key first collapses to "b" at the first place, then the "primary" object is
    // walked and sets "a". If the repeat kept its own later place, the result would be "b".
    EXPECT_EQ(read_colors(R"({"primary.background": "x", "primary": {"background": "a"}, "primary.background": "b"})")
                  .primary_background,
              "a");

    // Values stay text, unparsed and untrimmed.
    ThemeConfigColors c = read_colors(R"({"border": " not a colour ", "base": {"red.light": "#f00"}})");
    // Highlight colours, by contrast, are trimmed and parsed while the file is read.
    EXPECT_EQ(c.border, " not a colour ");
    EXPECT_EQ(c.base_red_light, "#f00");

    // Unknown paths are skipped whatever they hold; case matters.
    c = read_colors(R"({"Border": 5, "chart": [1, 2], "x": {"y": true}, "group_box.title.foreground": "#fff"})");
    // "Border" is not "border", so its number is skipped without an error. Under the known key a
    // value that is no string fails the file.
    EXPECT_FALSE(c.border);
    EXPECT_EQ(c.group_box_title_foreground, "#fff");
}

TEST(ThemeColors, LinkKeysFold) {
    // "link" is both a colour and the start of longer paths, so a trailing "foreground" is folded
    // away: link.hover.foreground sets link_hover.
    ThemeConfigColors c = read_colors(R"({"link": {"foreground": "a", "hover": {"foreground": "b"}}})");
    EXPECT_EQ(c.link, "a");
    EXPECT_EQ(c.link_hover, "b");
    EXPECT_FALSE(c.link_active);
    EXPECT_EQ(read_colors(R"({"link.active": {"foreground": "c"}})").link_active, "c");
    // The short key beats the long one in either order, even as null.
    EXPECT_EQ(read_colors(R"({"link.foreground": "long", "link": "short"})").link, "short");
    EXPECT_EQ(read_colors(R"({"link": "short", "link.foreground": "long"})").link, "short");
    // The short key counts as given even when null, so "long" is dropped and the colour stays
    // unset.
    EXPECT_FALSE(read_colors(R"({"link": null, "link.foreground": "long"})").link);
}

TEST(ThemeColors, Refused) {
    struct Case {
        std::string colors;
        const char* error;
    };
    // The array is left open so that the rows below can finish it: a bracket makes 139 elements,
    // and two more nulls make 141, one on each side of the required 140.
    std::string nulls139 = "[null";
    for (int i = 1; i < 139; ++i) nulls139 += ", null";
    const Case cases[] = {
        {"\"#fff\"", "invalid type: string \"#fff\", expected struct ThemeConfigColors"},
        {"true", "expected struct ThemeConfigColors"},
        {"5", "expected struct ThemeConfigColors"},
        {R"({"chart.1": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"border": ["#fff"]})", "expected a string"},
        {nulls139 + "]", "invalid length 139, expected struct ThemeConfigColors with 140 elements"},
        {nulls139 + ", null, null]", "invalid length 141, expected fewer elements in array"},
    };
    for (const Case& c : cases) {
        auto set = ThemeSet::parse(one_theme(R"({"colors": )" + c.colors + "}"));
        ASSERT_FALSE(set.ok()) << c.colors;
        EXPECT_NE(set.error().message().find(c.error), std::string::npos) << c.colors << "\n  got: " << set.error().message();
    }
}

TEST(ThemeColors, PositionalForm) {
    // One string, 138 nulls and a last string make exactly 140 elements. Unlike a theme in array
    // form, this one may not stop early.
    std::string arr = "[\"#111\"";
    for (int i = 1; i < 139; ++i) arr += ", null";
    arr += ", \"#222\"]";
    ThemeConfigColors c = read_colors(arr);
    EXPECT_EQ(c.accent_background, "#111");
    EXPECT_EQ(c.base_yellow_light, "#222");
    EXPECT_FALSE(c.border);
}

TEST(ThemeColors, KeyTable) {
    const auto& keys = ThemeConfigColors::keys();
    // The table follows the order of the positional form: its first and last names belong to the
    // members set by the first and last elements there.
    ASSERT_EQ(keys.size(), 140u);
    EXPECT_EQ(keys.front().name, "accent.background");
    EXPECT_EQ(keys.back().name, "base.yellow.light");
    ThemeConfigColors c;
    *c.find("tab_bar.segmented.background") = "x";
    // The pointer from find leads into c itself, so writing through it sets the member.
    EXPECT_EQ(c.tab_bar_segmented_background, "x");
    // An underscore is part of a name and a dot separates names, so the two cannot be swapped. An
    // unknown path gives null, which must be checked before use.
    EXPECT_EQ(c.find("tab.bar.segmented.background"), nullptr);
}

}  // namespace theme_file_test
