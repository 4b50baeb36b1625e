/*
 * Checks how LayoutMode turns a wanted row count into rows, how a text replacement becomes an
 * InputEdit, and how HighlighterCell guards the highlighter it owns. Row counts are clamped per
 * mode, and edit offsets are clamped to the text. The cell lends its highlighter to a callback and
 * refuses every nested borrow, set or reset until that callback returns. The last test ties the
 * two together: an update reaches the drive callback neither in plain mode nor in a code editor
 * that has no highlighter factory.
 */
#include "base/input/layout_mode.hpp"

#include <gtest/gtest.h>

namespace input {
namespace {

TEST(LayoutMode, Rows) {
    EXPECT_EQ(LayoutMode::plain().rows(), 1u);
    EXPECT_EQ(LayoutMode::code_editor("").rows(), 2u);
    LayoutMode plain = LayoutMode::plain();
    // Plain mode takes the wanted count as it is, but never drops below one row: 3 gives 3, 0
    // gives 1.
    plain.update_auto_grow(3);
    EXPECT_EQ(plain.rows(), 3u);
    plain.update_auto_grow(0);
    EXPECT_EQ(plain.rows(), 1u);
    LayoutMode grow = LayoutMode::auto_grow(2, 5);
    // Here both bounds apply: with 2 to 5 rows, 1 is raised to 2 and 9 is cut to 5.
    grow.update_auto_grow(1);
    EXPECT_EQ(grow.rows(), 2u);
    grow.update_auto_grow(9);
    EXPECT_EQ(grow.rows(), 5u);
    // The tab size is a pointer that is null in auto-grow mode, so callers have to test it before
    // reading.
    EXPECT_EQ(grow.tab_size(), nullptr);
    EXPECT_EQ(LayoutMode::plain().tab_size()->tab_size, 2u);
}

// With a minimum of 6 and a maximum of 3 the range is inverted, which std::clamp does not allow.
// The maximum wins, so both a small and a large request give 3.
TEST(LayoutMode, MinimumAboveMaximumFallsBackToTheMaximum) {
    LayoutMode grow = LayoutMode::auto_grow(6, 3);
    grow.update_auto_grow(1);
    EXPECT_EQ(grow.rows(), 3u);
    grow.update_auto_grow(10);
    EXPECT_EQ(grow.rows(), 3u);
}

TEST(LayoutMode, ReplacementInputEdit) {
    Rope before("ab\ncd");
    Rope after("ab\nxyz");
    // Bytes 3 to 5 are "cd" on the second line. The new end is the start plus the inserted length,
    // 3 + 3 = 6, and its column 3 exists only in the new text.
    InputEdit e = replacement_input_edit(before, after, {3, 5}, "xyz");
    EXPECT_EQ(e.start_byte, 3u);
    EXPECT_EQ(e.old_end_byte, 5u);
    EXPECT_EQ(e.new_end_byte, 6u);
    EXPECT_EQ(e.start_position, (Point{1, 0}));
    EXPECT_EQ(e.old_end_position, (Point{1, 2}));
    EXPECT_EQ(e.new_end_position, (Point{1, 3}));
    // A range wholly past the end collapses to the old text's length: 9 and 12 both become 5.
    InputEdit past = replacement_input_edit(before, after, {9, 12}, "");
    EXPECT_EQ(past.start_byte, 5u);
    EXPECT_EQ(past.old_end_byte, 5u);
}

}  // namespace
}  // namespace input

namespace input {
namespace {

struct Nothing final : InputHighlighter {
    std::string language() const override { return "x"; }
    void set_fold_node_types(std::optional<std::vector<std::string>>) override {}
    void update(const std::optional<InputEdit>&, const Rope&, bool, platform::Window&, platform::App&) override {}
    std::vector<std::pair<ByteRange, HighlightStyle>> styles(ByteRange, const HighlightStyleResolver&) const override {
        return {};
    }
    std::vector<FoldRange> fold_ranges(const Rope&) const override { return {}; }
    std::vector<FoldRange> fold_ranges_for_edit(std::size_t, std::size_t, const Rope&) const override { return {}; }
};

TEST(HighlighterCell, ABorrowInsideABorrowIsRefused) {
    HighlighterCell cell;
    ASSERT_TRUE(cell.set(std::make_unique<Nothing>()));
    bool inner_ran = false;
    EXPECT_TRUE(cell.with([&](InputHighlighter* h) {
        EXPECT_NE(h, nullptr);
        // The refused call returns false without running its callback, which inner_ran confirms
        // after the outer borrow ends.
        EXPECT_FALSE(cell.with([&](InputHighlighter*) { inner_ran = true; }));
        EXPECT_FALSE(cell.reset());  // the highlighter in use stays alive
        EXPECT_FALSE(cell.set(nullptr));
    }));
    EXPECT_FALSE(inner_ran);
    EXPECT_TRUE(cell.has_value());
    // The same reset that was refused inside the callback succeeds now, so the borrow was released
    // on return.
    EXPECT_TRUE(cell.reset());
    EXPECT_FALSE(cell.has_value());
}

TEST(HighlighterCell, UpdatesDoNothingOutsideTheCodeEditorOrWithoutAFactory) {
    Rope before("a"), after("ab");
    int driven = 0;
    // One counter serves both modes, so a single check at the end covers them.
    auto drive = [&](HighlighterCell&, const InputEdit&, const Rope&, bool) { ++driven; };
    LayoutMode plain = LayoutMode::plain();
    plain.update_highlighter({{1, 1}, &before, &after, 1, {}, true}, drive);
    LayoutMode editor = LayoutMode::code_editor("rust");
    editor.update_highlighter({{1, 1}, &before, &after, 1, {}, true}, drive);
    EXPECT_EQ(driven, 0);
    // With no highlighter to ask, every position counts as code.
    EXPECT_EQ(editor.syntax_context_at(after, 0), SyntaxContext::Code);
    ASSERT_TRUE(editor.language_config());
    EXPECT_EQ(plain.language_config(), nullptr);
}

}  // namespace
}  // namespace input
