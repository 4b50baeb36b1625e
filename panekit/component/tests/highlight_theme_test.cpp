/*
 * Checks how theme JSON becomes a HighlightThemeStyle and how SyntaxColors answers lookups by
 * capture name. The reading tests pass JSON text through read_ok for the parsed style or
 * read_error for the message, and build expected colours with hex, which uses the colour parser
 * itself. The two SyntaxColors tests skip JSON: they fill the table through entry() and then look
 * at style() or at the slots. Equality with a default-constructed object stands for nothing having
 * been set.
 */
#include "component/highlighter/highlight_theme.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace highlight_theme_test {

namespace {

using component::HighlightThemeStyle;

using component::SyntaxColors;
using component::ThemeStyle;

// A read ends in an error, in success without a style (the JSON text null), or in success with a
// style. The first two both return a default style here, but just the error fails the test, so a
// test about null has to call the parser directly.
HighlightThemeStyle read_ok(std::string_view text) {
    auto read = component::parse_highlight_theme_style(text);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().full_message());
    if (!read.ok() || !read.value()) return {};
    return *read.value();
}

// Success yields a marker text instead of a message, so a caller can search for the marker to
// notice input that was accepted.
std::string read_error(std::string_view text) {
    auto read = component::parse_highlight_theme_style(text);
    return read.ok() ? std::string("<read>") : read.error().full_message();
}

// The text must be a valid colour, since the result is dereferenced unchecked; malformed strings
// go to parse_highlight_color directly.
platform::Hsla hex(std::string_view text) { return *component::parse_highlight_color(text); }

TEST(HighlightTheme, CaptureLookupFallsBackOnce) {
    SyntaxColors colors;
    colors.entry("keyword") = ThemeStyle{hex("#a449ab"), std::nullopt, std::nullopt};
    colors.entry("comment") = ThemeStyle{hex("#a2a3a7"), std::nullopt, std::nullopt};
    colors.entry("function") = ThemeStyle{hex("#5b79e3"), std::nullopt, std::nullopt};
    colors.entry("string") = ThemeStyle{hex("#737373"), std::nullopt, std::nullopt};
    // An entry holding an empty style still counts as a style, unlike a name that has no entry.
    colors.entry("tag") = ThemeStyle{};
    struct Case {
        const char* name;
        std::optional<const char*> color;  // nullopt: no style at all; "": a style without colour
    };
    // "function.method.builtin" ends at "function", the part before its first dot. ".keyword" has
    // nothing before its dot, so it finds no style instead of reaching "keyword", and "Keyword"
    // shows that case matters.
    const Case cases[] = {
        {"keyword.function", "#a449ab"},
        {"comment.doc", "#a2a3a7"},
        {"function.method.builtin", "#5b79e3"},
        {"string.special.regex", "#737373"},
        {"tag", ""},
        {"tag.doctype", ""},
        {"", std::nullopt},
        {".", std::nullopt},
        {".keyword", std::nullopt},
        {"Keyword", std::nullopt},
        {"operator", std::nullopt},
    };
    for (const auto& c : cases) {
        auto style = colors.style(c.name);
        // Has to be an ASSERT: the lines below dereference the expected colour whenever a style
        // was found, so both must be present or absent together.
        ASSERT_EQ(style.has_value(), c.color.has_value()) << c.name;
        if (!style) continue;
        if (std::string_view(*c.color).empty()) {
            EXPECT_TRUE(style->empty()) << c.name;
        } else {
            EXPECT_EQ(style->color, hex(*c.color)) << c.name;
        }
    }
    // With an entry of its own, "comment.doc" no longer borrows the colour of "comment".
    colors.entry("comment.doc") = ThemeStyle{hex("#7c7e86"), std::nullopt, std::nullopt};
    EXPECT_EQ(colors.style("comment.doc")->color, hex("#7c7e86"));
}

// A name outside the table gets a scratch slot that no other thread shares:
// code blocks are highlighted on several threads at once.
TEST(HighlightTheme, UnknownNamesShareNoScratchBetweenThreads) {
    SyntaxColors colors;
    std::optional<ThemeStyle>* here = &colors.entry("no.such.name");
    *here = ThemeStyle{hex("#123456"), std::nullopt, std::nullopt};
    const std::optional<ThemeStyle>* there = nullptr;
    bool empty_there = false;
    std::thread([&] {
        auto& slot = colors.entry("other.name");
        there = &slot;
        // This thread's caller has just stored a colour in its own slot, so an empty slot here
        // shows that the value did not leak across.
        empty_there = !slot.has_value();
    }).join();
    EXPECT_NE(here, there);
    EXPECT_TRUE(empty_there);
    // Asking for the unknown name again hands out an emptied slot, and the table still equals a
    // fresh one.
    EXPECT_FALSE(colors.entry("no.such.name").has_value()) << "a write to an unknown name is dropped";
    EXPECT_EQ(colors, SyntaxColors{});
}

// The key "comment_doc" is found under the capture name "comment.doc". "title" uses the array
// form, whose order is colour, font style, font weight. A null entry leaves the name without a
// style, and the object under "conflict" does not make the read fail.
TEST(HighlightTheme, ReadsEditorStatusAndSyntax) {
    auto style = read_ok(R"({
        "editor.background": "#fafafa",
        "warning": " #A48819 ",
        "hint.border": "#abc",
        "conflict": {"anything": [1, 2]},
        "syntax": {
            "comment_doc": {"color": "#7c7e86"},
            "emphasis": {"font_style": "italic"},
            "link_text": {"font_style": "underline"},
            "emphasis.strong": {"font_weight": 700},
            "title": ["#d3604f", null, 400],
            "variable": null
        }
    })");
    EXPECT_EQ(style.editor_background, hex("#fafafa"));
    EXPECT_EQ(style.status.warning, hex("#a48819"));
    EXPECT_EQ(style.status.hint_border, hex("#aabbcc"));
    EXPECT_EQ(style.syntax.style("comment.doc")->color, hex("#7c7e86"));
    EXPECT_EQ(style.syntax.style("emphasis")->font_style, platform::FontStyle::italic);
    auto link = style.syntax.style("link_text");
    EXPECT_EQ(link->font_style, platform::FontStyle::normal);
    EXPECT_FALSE(link->underline);
    EXPECT_EQ(style.syntax.style("emphasis.strong")->font_weight, 700.0f);
    EXPECT_EQ(style.syntax.style("title")->font_weight, 400.0f);
    EXPECT_FALSE(style.syntax.style("variable"));
}

TEST(HighlightTheme, ColourForms) {
    // Surrounding spaces and upper case are accepted, and the last two of eight digits are alpha:
    // 0x80 is 128, so 128 / 255, about 0.5. Three digits are doubled and get full alpha.
    auto eight = hex(" #FF000080 ");
    EXPECT_FLOAT_EQ(eight.a, 128.0f / 255.0f);
    EXPECT_EQ(hex("#abc"), hex("#aabbccff"));
    for (const char* bad : {"red", "#12345", "blue.5", "220 50% 50%", "#ggg", "#"}) {
        EXPECT_FALSE(component::parse_highlight_color(bad).ok()) << bad;
    }
}

TEST(HighlightTheme, ReadErrors) {
    EXPECT_NE(read_error("[]").find("struct HighlightThemeStyle"), std::string::npos);
    EXPECT_NE(read_error(R"({"editor.background": "#fff"})").find("missing field"), std::string::npos);
    EXPECT_NE(read_error(R"({"syntax": []})").find("struct SyntaxColors with 41 elements"), std::string::npos);
    EXPECT_NE(read_error(R"({"syntax": {"tag": [null]}})").find("struct ThemeStyle with 3 elements"),
              std::string::npos);
    // A weight of 450 is refused although 400 and 700 are read above. "comment.doc" and
    // "comment_doc" name the same field, so giving both is an error just like the repeated "hint".
    const char* failing[] = {
        R"({"syntax": {"tag": {"font_weight": 450}}})",
        R"({"syntax": {"tag": {"font_weight": 700.5}}})",
        R"({"syntax": {"tag": {"font_weight": -100}}})",
        R"({"syntax": {"tag": {"font_weight": "bold"}}})",
        R"({"syntax": {"tag": {"font_style": "oblique"}}})",
        R"({"syntax": {"tag": {"color": "red"}}})",
        R"({"syntax": {"comment.doc": {}, "comment_doc": {}}})",
        R"({"syntax": {}, "hint": "#fff", "hint": "#000"})",
        R"({"syntax": "x"})",
    };
    for (const char* text : failing) EXPECT_EQ(read_error(text).find("<read>"), std::string::npos) << text;
}

TEST(HighlightTheme, MinimalAndNull) {
    auto style = read_ok(R"({"syntax": {}})");
    EXPECT_EQ(style, HighlightThemeStyle{});
    // One null before the loop and 40 inside it make the 41 elements that the array form of the
    // syntax colours requires.
    auto nulls = std::string("{\"syntax\": [null");
    for (int i = 1; i < 41; ++i) nulls += ", null";
    nulls += "]}";
    EXPECT_EQ(read_ok(nulls), HighlightThemeStyle{});
    // A bare null is a successful read that holds no style, which differs from a style with
    // nothing set.
    auto none = component::parse_highlight_theme_style("null");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());
}

}  // namespace

}  // namespace highlight_theme_test
