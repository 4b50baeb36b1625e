/*
 * Runs the code block highlighter on small and large sources and checks the styled byte ranges it
 * returns. A theme with one keyword colour goes into each highlighter, and the colour checks look
 * at byte 0, where the keyword fn stands. Several tests call one highlighter repeatedly, so that
 * state kept from an earlier block would show up in a later result.
 */
#include "component/text/code_block_highlighter.hpp"

#include "component/highlighter/registry.hpp"

#include <gtest/gtest.h>

namespace code_block_highlighter_test {

namespace {

using component::text::CodeBlockSource;

component::SharedHighlightTheme theme_with_keyword(const char* color) {
    component::HighlightThemeStyle style;
    style.syntax.entry("keyword") = component::ThemeStyle{*component::parse_highlight_color(color), {}, {}};
    return std::make_shared<const component::HighlightTheme>("t", static_cast<theme::ThemeMode>(0), style);
}

// Ranges are half-open: a segment from 0 to 2 covers offsets 0 and 1 but not 2. An offset outside
// every segment gives nullopt.
std::optional<platform::Hsla> color_at(const highlighter::StyledSegments& segments, std::size_t offset) {
    for (const auto& [range, style] : segments) {
        if (range.start <= offset && offset < range.end) return style.color;
    }
    return std::nullopt;
}

TEST(CodeBlockHighlighter, TagsAndAliases) {
    auto highlight = component::text::component_code_block_highlighter(theme_with_keyword("#ff0000"));
    auto red = component::parse_highlight_color("#ff0000").value();
    // No tag gives no segments at all, while an unknown tag gives one segment without style. Rust
    // with a capital counts as unknown, so tags are case-sensitive.
    EXPECT_TRUE((*highlight)({std::nullopt, "fn a() {}"}).empty());
    auto rs = (*highlight)({"rs", "fn a() {}"});
    EXPECT_EQ(color_at(rs, 0), red);
    auto upper = (*highlight)({"Rust", "fn a() {}"});
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_TRUE(upper[0].second.empty());
    auto empty = (*highlight)({"rust", ""});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].first, (highlighter::ByteRange{0, 0}));
}

TEST(CodeBlockHighlighter, RepeatAndShorterBlocks) {
    auto highlight = component::text::component_code_block_highlighter(theme_with_keyword("#ff0000"));
    auto first = (*highlight)({"rust", "fn a() { let x = 1; }"});
    EXPECT_EQ((*highlight)({"rust", "fn a() { let x = 1; }"}), first);
    auto shorter = (*highlight)({"rust", "fn b() {}"});
    // This source is 9 bytes long and the first was 21, so a range ending past 9 would be left
    // over from the longer block.
    for (const auto& [range, style] : shorter) EXPECT_LE(range.end, 9u);
}

TEST(CodeBlockHighlighter, ThemeChangeRestyles) {
    auto red = component::text::component_code_block_highlighter(theme_with_keyword("#ff0000"));
    auto blue = component::text::component_code_block_highlighter(theme_with_keyword("#0000ff"));
    EXPECT_EQ(color_at((*red)({"rust", "fn a() {}"}), 0), component::parse_highlight_color("#ff0000").value());
    EXPECT_EQ(color_at((*blue)({"rust", "fn a() {}"}), 0), component::parse_highlight_color("#0000ff").value());
}

TEST(CodeBlockHighlighter, LanguageRegisteredLaterIsPickedUp) {
    auto highlight = component::text::component_code_block_highlighter(theme_with_keyword("#ff0000"));
    // Asked before the tag exists, so a miss that was remembered would keep the code plain after
    // the registration below.
    auto before = (*highlight)({"late-lang", "fn a() {}"});
    ASSERT_EQ(before.size(), 1u);
    auto rust = component::LanguageRegistry::singleton().language("rust");
    // The registry is shared by the whole process, so no other test may expect this tag to be
    // unknown.
    component::LanguageRegistry::singleton().register_language("late-lang", *rust);
    EXPECT_EQ(color_at((*highlight)({"late-lang", "fn a() {}"}), 0),
              component::parse_highlight_color("#ff0000").value());
}

TEST(CodeBlockHighlighter, BlockOverBudgetIsShownPlain) {
    std::string code;
    while (code.size() < 2 * 1024 * 1024) code += "fn f() { let x = [1, 2, 3]; }\n";
    auto highlight = component::text::component_code_block_highlighter(theme_with_keyword("#ff0000"));
    auto huge = (*highlight)({"rust", code});
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_TRUE(huge[0].second.empty());
    // The cache entry starts clean: a small block of the same tag is coloured again.
    EXPECT_EQ(color_at((*highlight)({"rust", "fn a() {}"}), 0), component::parse_highlight_color("#ff0000").value());
}

}  // namespace

}  // namespace code_block_highlighter_test
