#include <gtest/gtest.h>

#include <random>

#include "base/input/editor/display_map.hpp"

namespace input {
namespace text_wrapper_test {
namespace {

using Rows = std::vector<ByteRange>;

// Every character 5 px wide (font size 10, half an em).
struct Wrap : ::testing::Test {
    platform::FakeTextSystem text_system;
    platform::Font font = [] {
        platform::Font f;
        f.family = "Mono";
        return f;
    }();
    TextWrapper wrapper{&text_system, font, 10, std::nullopt};

    Rows rows(std::size_t line) const { return wrapper.line_item(line)->rows.to_vector(); }
    void wrap(std::string_view text, std::optional<float> width) {
        wrapper.set_wrap_width(width);
        wrapper.wrap_all(Rope(text));
    }
};

TEST_F(Wrap, WithoutAWidthEveryLineIsOneRow) {
    wrap("aaaa bbbb cccc\n\nxy", std::nullopt);
    EXPECT_EQ(rows(0), (Rows{{0, 14}}));
    EXPECT_EQ(rows(1), (Rows{{0, 0}}));
    EXPECT_EQ(wrapper.total_rows(), 3u);
}

TEST_F(Wrap, BreaksAtTheWidthAndFloorsNarrowLines) {
    wrap("aaaa bbbb cccc\nabcdefghij\nabcdefghij", 50);
    EXPECT_EQ(rows(0), (Rows{{0, 10}, {10, 14}}));
    EXPECT_EQ(rows(1), (Rows{{0, 10}}));
    // A line indent that leaves 20 px or less wraps the line at 20 px (4 characters).
    wrapper.set_line_indent_chars({0, 0, 30});
    EXPECT_EQ(rows(2), (Rows{{0, 4}, {4, 8}, {8, 10}}));
    EXPECT_EQ(rows(1), (Rows{{0, 10}}));
}

TEST_F(Wrap, ContinuationIndent) {
    wrap("  aaaa bbbb cccc dddd", 50);
    const LineItem* on = wrapper.line_item(0);
    EXPECT_EQ(on->indent, 2u);
    Rows indented = on->rows.to_vector();
    wrapper.set_wrapping_indent(false);
    EXPECT_EQ(wrapper.line_item(0)->indent, 0u);
    // Continuation rows now use the full width, so they hold at least as much.
    EXPECT_LE(rows(0).size(), indented.size());
    for (auto r : rows(0)) EXPECT_LE(r.len(), 10u);
}

TEST_F(Wrap, TagPaddingIsLeftOutOfTheWrap) {
    // "* Heading", ten blanks of padding, ":tag:"; 20 characters fit.
    std::string line = "* Heading" + std::string(10, ' ') + ":tag:";
    wrap("x\n" + line, 100);
    EXPECT_EQ(rows(1), (Rows{{0, 19}, {19, 24}}));
    wrapper.set_tag_padding_ranges({{2 + 9, 2 + 19}});
    EXPECT_EQ(rows(1), (Rows{{0, 24}}));
    // Padding that starts at the line start is kept.
    wrap(std::string(10, ' ') + "abcdefghijklmn", 100);
    wrapper.set_tag_padding_ranges({{0, 10}});
    EXPECT_EQ(rows(0).size(), 2u);
}

TEST_F(Wrap, InlineWidgetsTakeTheirWidth) {
    wrap("abc def ghi", 100);
    EXPECT_EQ(rows(0), (Rows{{0, 11}}));
    EXPECT_TRUE(wrapper.set_inline_widgets({InlineWidget{"img", {4, 7}, 80, 10}}));
    EXPECT_FALSE(wrapper.set_inline_widgets({InlineWidget{"img", {4, 7}, 80, 10}}));
    EXPECT_EQ(rows(0), (Rows{{0, 8}, {8, 11}}));
    EXPECT_EQ(wrapper.line_item(0)->indent, 0u);
    // A widget that does not fit its line is ignored.
    wrapper.set_inline_widgets({InlineWidget{"img", {9, 40}, 80, 10}});
    EXPECT_EQ(rows(0), (Rows{{0, 11}}));
}

TEST_F(Wrap, OffsetsAndDisplayPoints) {
    wrap("aaaa bbbb cccc\nxy", 50);
    EXPECT_EQ(wrapper.offset_to_display_point_with_affinity(10, true), (DisplayPoint{0, 0, 10}));
    EXPECT_EQ(wrapper.offset_to_display_point_with_affinity(10, false), (DisplayPoint{1, 1, 0}));
    EXPECT_EQ(wrapper.offset_to_display_point(14), (DisplayPoint{1, 1, 4}));
    EXPECT_EQ(wrapper.offset_to_display_point(16), (DisplayPoint{2, 0, 1}));
    EXPECT_EQ(wrapper.display_point_to_offset({0, 0, 99}), 10u);
    EXPECT_EQ(wrapper.display_point_to_offset({1, 1, 2}), 12u);
    EXPECT_EQ(wrapper.display_point_to_offset({9, 0, 0}), 17u);
    EXPECT_EQ(wrapper.display_point_to_point({2, 0, 1}), (Point{1, 1}));
    EXPECT_EQ(wrapper.buffer_line_to_wrap_row_range(0), (ByteRange{0, 2}));
    EXPECT_EQ(wrapper.buffer_line_to_wrap_row_range(7), (ByteRange{3, 3}));
    EXPECT_EQ(wrapper.wrap_row_to_buffer_line(1), 0u);
    EXPECT_EQ(wrapper.wrap_row_to_buffer_line(2), 1u);
    EXPECT_EQ(wrapper.wrap_row_to_buffer_line(99), 1u);
    TextWrapper empty{&text_system, font, 10, 50.0f};
    EXPECT_EQ(empty.wrap_row_to_buffer_line(3), 0u);
}

// Indents set on wrapped lines, a font set while nothing wraps, then a width:
// the rows equal a fresh wrap of the same text with the same settings, whatever
// length the indent list had before.
TEST_F(Wrap, IndentListsOfAnyLengthAndFontChangesGiveTheRowsOfAFreshWrap) {
    const Rope text("abcdefghijklmnopqrstuvwxyz\nabcdefghij\nabcdefghijklmnopqrstuvwxyz\n");
    wrapper.wrap_all(text);
    wrapper.set_font(font, 20);  // every character 10 px wide
    wrapper.set_wrap_width(100);
    EXPECT_TRUE(wrapper.set_line_indent_chars({0, 0, 10}));
    EXPECT_TRUE(wrapper.set_line_indent_chars({4}));
    TextWrapper fresh{&text_system, font, 20, 100.0f};
    fresh.set_line_indent_chars({4});
    fresh.wrap_all(text);
    for (std::size_t line = 0; line < text.line_count(); ++line)
        EXPECT_EQ(fresh.line_item(line)->rows, wrapper.line_item(line)->rows) << line;
    EXPECT_EQ(rows(0), (Rows{{0, 6}, {6, 12}, {12, 18}, {18, 24}, {24, 26}}));
    EXPECT_EQ(rows(2), (Rows{{0, 10}, {10, 20}, {20, 26}}));
}

// A wrapped text taken to other widths, narrower and wider, and to none, with
// and without the continuation indent, keeps the rows, indents and row counts of a fresh
// wrap at each: lines re-wrapped in place keep nothing of their earlier rows.
TEST_F(Wrap, ChangedWidthsGiveTheRowsOfAFreshWrap) {
    const Rope text("  aaa bbb ccc ddd eee fff ggg\nshort\n\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n    a b c d e f g h i j k\nlast");
    wrapper.set_wrap_width(200);
    wrapper.wrap_all(text);
    for (std::optional<float> width : {std::optional(60.0f), std::optional(35.0f), std::optional<float>(),
                                       std::optional(400.0f), std::optional(50.0f), std::optional(25.0f)}) {
        for (bool indent : {false, true}) {
            wrapper.set_wrap_width(width);
            wrapper.set_wrapping_indent(indent);
            TextWrapper fresh{&text_system, font, 10, width};
            fresh.set_wrapping_indent(indent);
            fresh.wrap_all(text);
            ASSERT_EQ(fresh.total_rows(), wrapper.total_rows()) << width.value_or(0) << " " << indent;
            for (std::size_t line = 0; line < text.line_count(); ++line) {
                EXPECT_EQ(fresh.line_item(line)->rows, wrapper.line_item(line)->rows) << width.value_or(0) << ", line " << line;
                EXPECT_EQ(fresh.line_item(line)->indent, wrapper.line_item(line)->indent) << width.value_or(0) << ", line " << line;
            }
        }
    }
}

// Indents of many lines at once (every line, or scattered ones with gaps,
// empty lines and a last line without a line feed among them) give the rows
// of a fresh wrap with the same indents.
TEST_F(Wrap, IndentsOfManyLinesAtOnceGiveTheRowsOfAFreshWrap) {
    std::mt19937 rng(11);
    std::string s;
    for (int i = 0; i < 400; ++i) s += std::string(rng() % 60, char('a' + i % 26)) + (i % 7 ? " word\n" : "\n");
    s += "the last line, without a line feed";
    const Rope text(s);
    for (std::size_t step : {std::size_t{1}, std::size_t{3}}) {
        TextWrapper wrapped{&text_system, font, 10, 100.0f};
        wrapped.wrap_all(text);
        std::vector<std::uint32_t> indents(text.line_count(), 0);
        for (std::size_t line = 0; line < indents.size(); line += step) indents[line] = 1 + line % 5;
        indents.back() = 4;
        EXPECT_TRUE(wrapped.set_line_indent_chars(indents));
        TextWrapper fresh{&text_system, font, 10, 100.0f};
        fresh.set_line_indent_chars(indents);
        fresh.wrap_all(text);
        ASSERT_EQ(fresh.total_rows(), wrapped.total_rows()) << step;
        for (std::size_t line = 0; line < text.line_count(); ++line) {
            EXPECT_EQ(fresh.line_item(line)->rows, wrapped.line_item(line)->rows) << step << ", line " << line;
            EXPECT_EQ(fresh.line_item(line)->len, wrapped.line_item(line)->len) << step << ", line " << line;
        }
    }
}

// A text of lines longer than the rope's chunks and lines that start or end
// at a chunk's edge: each line wraps, at first and after a change of width, as
// the same line does alone, and none loses a byte to a chunk boundary.
TEST_F(Wrap, LinesAcrossTheRopesChunksWrapAsTheSameLinesAlone) {
    std::mt19937 rng(5);
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) {
        std::string line;
        const std::size_t len = i % 9 == 0 ? 0 : rng() % (i % 4 == 0 ? 3000 : 200);
        while (line.size() < len) line += i % 5 == 0 ? "\xC3\xA9t\xC3\xA9 " : (rng() % 4 ? "word " : "x");
        lines.push_back(line);
    }
    for (const char* tail : {"", "\n"}) {
        std::string s;
        for (std::size_t i = 0; i < lines.size(); ++i) s += lines[i] + (i + 1 < lines.size() ? "\n" : tail);
        const Rope text(s);
        for (std::optional<float> width : {std::optional<float>(), std::optional(100.0f), std::optional(230.0f)}) {
            wrapper.set_wrap_width(width);
            if (!width) wrapper.wrap_all(text);
            ASSERT_EQ(wrapper.line_count(), text.line_count());
            for (std::size_t i = 0; i < text.line_count(); ++i) {
                const std::string alone = i < lines.size() ? lines[i] : std::string();
                TextWrapper single{&text_system, font, 10, width};
                single.wrap_all(Rope(alone));
                EXPECT_EQ(wrapper.line_item(i)->len, alone.size()) << i;
                EXPECT_EQ(rows(i), single.line_item(0)->rows.to_vector()) << width.value_or(0) << ", line " << i;
            }
        }
    }
}

TEST_F(Wrap, IndentsAndTagPaddingFollowEditsAndRewrapOnlyChangedLines) {
    // "* Heading", ten blanks of padding, ":tag:"; 20 characters fit.
    const std::string heading = "* Heading" + std::string(10, ' ') + ":tag:";
    Rope text("abcdefghijklmnopqrstuvwxyz\n" + heading + "\nabcdefghijklmnopqrstuvwxyz");
    wrapper.set_wrap_width(100);
    wrapper.wrap_all(text);
    wrapper.set_line_indent_chars({0, 0, 0});
    wrapper.set_tag_padding_ranges({{27 + 9, 27 + 19}});
    EXPECT_EQ(rows(1), (Rows{{0, 24}}));
    // Two characters typed on the first line: the padding moves with them.
    text.replace(0, 0, "12");
    wrapper.update(text, {0, 0}, "12");
    EXPECT_EQ(wrapper.tag_padding_ranges(), (std::vector<ByteRange>{{29 + 9, 29 + 19}}));
    EXPECT_EQ(rows(1), (Rows{{0, 24}}));
    // A line break typed on the first line: the indents gain a line.
    text.replace(3, 3, "\n");
    wrapper.update(text, {3, 3}, "\n");
    EXPECT_EQ(wrapper.line_indent_chars(), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    // Setting an equal list changes nothing; a changed indent re-wraps its line.
    EXPECT_FALSE(wrapper.set_line_indent_chars({0, 0, 0, 0}));
    EXPECT_TRUE(wrapper.set_line_indent_chars({0, 0, 0, 10}));
    EXPECT_EQ(rows(3), (Rows{{0, 10}, {10, 20}, {20, 26}}));
    TextWrapper fresh{&text_system, font, 10, 100.0f};
    fresh.set_line_indent_chars({0, 0, 0, 10});
    fresh.set_tag_padding_ranges(wrapper.tag_padding_ranges());
    fresh.wrap_all(text);
    for (std::size_t line = 0; line < text.line_count(); ++line)
        EXPECT_EQ(fresh.line_item(line)->rows, wrapper.line_item(line)->rows) << line;
}

TEST_F(Wrap, EditsRewrapOnlyTheirLinesAndAgreeWithAFullWrap) {
    std::mt19937 rng(7);
    std::string words[] = {"alpha ", "be ", "\n", "gamma-delta ", "  ", "\xC3\xA9t\xC3\xA9 ", "x"};
    std::string s;
    for (int i = 0; i < 200; ++i) s += words[rng() % 7];
    Rope text(s);
    wrap(s, 40);
    for (int step = 0; step < 300; ++step) {
        std::size_t a = text.clip_offset(rng() % (text.len() + 1), Bias::Left);
        std::size_t b = text.clip_offset(std::min(text.len(), a + rng() % 12), Bias::Right);
        std::string inserted = words[rng() % 7];
        text.replace(a, b, inserted);
        wrapper.update(text, {a, b}, inserted);
        ASSERT_EQ(wrapper.line_count(), text.line_count());
        // Every line's rows stay where a fresh wrap puts them (an edit that
        // keeps a line's row count keeps the rows after it).
        if (step % 10 == 0) {
            TextWrapper fresh{&text_system, font, 10, 40.0f};
            fresh.wrap_all(text);
            for (std::size_t line = 0; line < text.line_count(); ++line)
                ASSERT_EQ(fresh.buffer_line_to_wrap_row_range(line), wrapper.buffer_line_to_wrap_row_range(line))
                    << "step " << step << " line " << line;
        }
    }
    TextWrapper fresh{&text_system, font, 10, 40.0f};
    fresh.wrap_all(text);
    ASSERT_EQ(fresh.total_rows(), wrapper.total_rows());
    for (std::size_t line = 0; line < text.line_count(); ++line)
        ASSERT_EQ(fresh.line_item(line)->rows, wrapper.line_item(line)->rows) << line;
}

TEST_F(Wrap, FoldsHideWholeWrappedLines) {
    DisplayMap map{&text_system, font, 10};
    Rope text("head\naaaa bbbb cccc\nmid\nend");
    map.on_layout_changed(50);
    map.ensure_text_prepared(text);
    EXPECT_EQ(map.display_row_count(), 5u);
    EXPECT_EQ(map.visible_wrap_row_count_for_line(1), 2u);
    map.fold_range(0, 3);
    EXPECT_EQ(map.display_row_count(), 2u);
    EXPECT_EQ(map.visible_wrap_row_count_for_line(1), 0u);
    EXPECT_EQ(map.buffer_line_to_display_row(3), 1u);
    EXPECT_EQ(map.buffer_line_to_display_row(2), 0u);
    map.on_layout_changed(std::nullopt);
    EXPECT_EQ(map.display_row_count(), 2u);
    map.clear_folds();
    EXPECT_EQ(map.display_row_count(), 4u);
    EXPECT_EQ(map.buffer_line_to_display_row_range(1), (ByteRange{1, 2}));
}

}  // namespace
}  // namespace text_wrapper_test
}  // namespace input
