#include "base/input/editor/extensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace input {
namespace extensions_test {
namespace {

using namespace std::chrono_literals;

// A code editor whose edit path moves the display map, as the input state's does.
struct OrgLikeEditor : InputHost {
    DisplayMap map{nullptr, platform::Font{}, 14};
    InputCore core{FieldKind::Editor, this};
    EditorView view;
    std::size_t changes = 0;
    Instant now{};

    explicit OrgLikeEditor(std::string_view text) {
        view.display_map = &map;
        view.line_height = 20;
        core.default_value(text);
        map.ensure_text_prepared(core.text);
    }
    void emit(const InputEvent& e) override { changes += e == InputEvent::change(); }
    void on_item_edited(const Rope& before, ByteRange range, std::string_view inserted, const Rope& after) override {
        map.adjust_folds_for_edit(before, range, inserted);
        map.on_text_changed(after, range, inserted);
    }
    void restore_view(const UndoView& saved) override { input::restore_view(view, saved); }
    void set(std::string_view value, Position cursor) {
        set_value_undoable_and_reposition(core, *this, view, value, cursor, now);
    }
    std::string text() const { return core.text.to_string(); }
    // Where the element left the view after its last frame; a viewport of
    // `rows` rows (0: none laid out yet).
    void scrolled_to(float y, float rows = 0) {
        view.pending_scroll.reset();
        view.scroll_handle.update_layout({{0, 0}, {400, rows * 20}}, {400, 1e6f});
        view.scroll_handle.set_offset({0, y});
    }
    float scroll_y() const { return view.pending_scroll ? view.pending_scroll->y : view.scroll_handle.offset().y; }
};

std::string lines(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST(ChangedSpan, WholeCharactersAndNoOverlap) {
    struct Case {
        std::string_view old_text, new_text;
        std::size_t prefix, old_end, new_end;
    } cases[] = {
        {"abc", "abc", 3, 3, 3},
        {"abc", "abXc", 2, 2, 3},
        {"aaa", "aa", 2, 3, 2},          // the suffix never reaches into the prefix
        {"x\xC3\xA9y", "x\xC3\xA8y", 1, 3, 3},  // é → è differ in their last byte only
        {"", "new", 0, 0, 3},
    };
    for (const auto& c : cases) {
        for (auto s : {changed_span(c.old_text, c.new_text), changed_span(Rope(c.old_text), c.new_text)}) {
            EXPECT_EQ(s.prefix, c.prefix) << c.old_text;
            EXPECT_EQ(s.old_end, c.old_end) << c.old_text;
            EXPECT_EQ(s.new_end, c.new_end) << c.old_text;
        }
    }
}

TEST(ChangedSpan, ARopeOfManyChunksGivesTheSameSpan) {
    std::string big;
    while (big.size() < 40000) big += "caf\xC3\xA9 line " + std::to_string(big.size()) + "\n";
    const std::size_t mid = big.find('\n', big.size() / 2) + 1;
    std::vector<std::string> edited = {big, big.substr(0, mid) + "inserted\n" + big.substr(mid), big.substr(0, mid),
                                       big.substr(mid), "x" + big, big + "x", "", big.substr(0, 20000 - 3) + big.substr(20000)};
    std::string accent = big;
    accent.replace(accent.find("\xC3\xA9", mid), 2, "\xC3\xA8");
    edited.push_back(accent);
    const Rope rope(big);
    for (const auto& e : edited) {
        const auto expected = changed_span(big, e), got = changed_span(rope, e);
        EXPECT_EQ(got.prefix, expected.prefix) << e.size();
        EXPECT_EQ(got.old_end, expected.old_end) << e.size();
        EXPECT_EQ(got.new_end, expected.new_end) << e.size();
    }
}

TEST(SetValueUndoable, UnchangedTextRecordsNothing) {
    OrgLikeEditor e("one\ntwo\n");
    e.set("one\ntwo\n", {1, 2});
    EXPECT_EQ(e.changes, 0u);
    EXPECT_EQ(e.core.selections.active().head(), 6u);
    EXPECT_TRUE(e.view.keep_scroll_position);
    e.core.undo();
    EXPECT_EQ(e.text(), "one\ntwo\n");
}

TEST(SetValueUndoable, FoldsTravelByOffsets) {
    OrgLikeEditor e(lines(20));
    e.map.fold_range(5, 9);
    e.map.fold_range(12, 16);
    e.map.fold_range(18, 40);  // to the end of the text
    // Two lines inserted above the first fold; the second fold's inner text rewritten.
    std::string value = lines(20);
    value.insert(0, "new a\nnew b\n");
    auto at = value.find("line 14");
    value.replace(at, 7, "LINE 14\nextra");
    e.set(value, {0, 0});
    EXPECT_EQ(e.changes, 1u);
    // The edit spans from line 0 to line 14, so only folds outside it survive: the last moves by three lines.
    EXPECT_EQ(e.map.save_folds(), (std::vector<FoldRange>{{21, e.core.text.line_count()}}));
    e.core.undo();
    EXPECT_EQ(e.text(), lines(20));
}

TEST(SetValueUndoable, AFoldAfterTheEditMovesAndOneBeforeStays) {
    OrgLikeEditor e(lines(30));
    e.map.fold_range(2, 6);
    e.map.fold_range(20, 25);
    std::string value = lines(30);
    auto at = value.find("line 10");
    value.insert(at, "inserted\nrows\n");
    e.set(value, {10, 3});
    EXPECT_EQ(e.map.save_folds(), (std::vector<FoldRange>{{2, 6}, {22, 27}}));
    EXPECT_EQ(e.core.selections.active().head(), e.core.text.line_to_offset(10) + 3);
    // Joining lines inside a fold shortens it.
    value = e.text();
    at = value.find("line 3\n");
    value.erase(at + 6, 1);
    e.set(value, {0, 0});
    EXPECT_EQ(e.map.save_folds(), (std::vector<FoldRange>{{2, 5}, {21, 26}}));
    // Rewriting the fold's start line together with a line break drops the fold.
    value = e.text();
    at = value.find("line 2\n");
    value.replace(at, 7, "Z");
    e.set(value, {0, 0});
    EXPECT_EQ(e.map.save_folds(), (std::vector<FoldRange>{{20, 25}}));
}

TEST(SetValueUndoable, TheTopLineKeepsItsPlace) {
    OrgLikeEditor e(lines(100));
    e.scrolled_to(-(40 * 20 + 7));  // line 40, 7 px into it
    std::string value = lines(100);
    value.insert(0, "a\nb\nc\n");
    e.set(value, {0, 0});
    ASSERT_TRUE(e.view.pending_scroll);
    EXPECT_FLOAT_EQ(e.view.pending_scroll->y, -(43 * 20 + 7));
    // Above the top, a fold takes its hidden rows out of the offset.
    e.map.fold_range(0, 4);
    e.scrolled_to(-(43 * 20 - 3 * 20));  // line 43 is now at y 40 rows
    value = e.text() + "tail\n";
    e.set(value, {0, 0});
    EXPECT_FLOAT_EQ(e.scroll_y(), -(40 * 20));
}

// A command far down a long note: the view stays where it was when the
// cursor is in it, and follows the cursor just far enough when it is not.
TEST(SetValueUndoable, TheCursorStaysInAViewportOfTenRows) {
    struct Case {
        std::size_t cursor_line;
        float top_row;  // expected first row at the top afterwards
    } cases[] = {
        {45, 40},  // inside the view: nothing moves
        {49, 41},  // the last row of the view: one row of room kept below it
        {80, 72},  // below: the cursor's row and one more end the view
        {3, 2},    // above: one row of room over the cursor
    };
    for (const auto& c : cases) {
        OrgLikeEditor e(lines(100));
        e.scrolled_to(-(40 * 20), 10);
        std::string value = lines(100);
        value.replace(value.find("line 45"), 7, "LINE 45");
        e.set(value, {std::uint32_t(c.cursor_line), 0});
        EXPECT_FLOAT_EQ(e.scroll_y(), -(c.top_row * 20)) << c.cursor_line;
    }
}

TEST(SetValueUndoable, OneUndoRestoresTextFoldsAndScroll) {
    OrgLikeEditor e(lines(50));
    e.map.fold_range(30, 35);              // hides lines 31 to 34
    e.scrolled_to(-((40 - 4) * 20));  // line 40 at the top
    std::string value = lines(50);
    value.insert(0, "top\n");
    value.erase(value.find("line 32"), 7);  // inside the fold: it goes
    e.set(value, {0, 0});
    ASSERT_TRUE(e.map.save_folds().empty());
    EXPECT_FLOAT_EQ(e.scroll_y(), -(41 * 20));  // the same line, now line 41, unfolded above
    e.view.pending_scroll.reset();
    e.core.undo();
    EXPECT_EQ(e.text(), lines(50));
    EXPECT_EQ(e.map.save_folds(), (std::vector<FoldRange>{{30, 35}}));
    EXPECT_FLOAT_EQ(e.scroll_y(), -((40 - 4) * 20));
    e.core.redo();
    EXPECT_EQ(e.text(), value);
    EXPECT_TRUE(e.map.save_folds().empty());
    EXPECT_FLOAT_EQ(e.scroll_y(), -(41 * 20));
}

TEST(SetValueUndoable, DisabledOrReadOnlyInputsIgnoreTheValue) {
    OrgLikeEditor e("abc");
    e.core.read_only = true;
    e.set("xyz", {0, 0});
    EXPECT_EQ(e.text(), "abc");
    e.core.read_only = false;
    e.core.disabled = true;
    set_value_undoable(e.core, e, e.view, "xyz", e.now);
    EXPECT_EQ(e.text(), "abc");
}

TEST(Extensions, HostFoldRangesComeAndGo) {
    OrgLikeEditor e(lines(20));
    e.map.set_fold_candidates({{1, 5}});
    set_extra_fold_ranges(e.view, {{8, 12}});
    EXPECT_EQ(e.map.fold_map().candidates(), (std::vector<FoldRange>{{1, 5}, {8, 12}}));
    e.map.set_folded(8, true);
    e.map.set_folded(1, true);
    set_extra_fold_ranges(e.view, {{14, 18}});
    EXPECT_EQ(e.map.fold_map().candidates(), (std::vector<FoldRange>{{1, 5}, {14, 18}}));
    EXPECT_EQ(e.map.save_folds(), (std::vector<FoldRange>{{1, 5}}));
}

TEST(Extensions, FoldToggleAnimatesAndClosesAtTheEnd) {
    OrgLikeEditor e(lines(20));
    e.map.set_fold_candidates({{3, 8}, {10, 11}});
    toggle_fold_at_line(e.view, 3, e.now);
    ASSERT_TRUE(e.view.fold_animation);
    EXPECT_FALSE(e.map.fold_map().is_folded_at(3));  // stays open while it shrinks
    EXPECT_FLOAT_EQ(e.view.fold_animation->height_factor(5, e.now + 75ms), 0.25f);
    EXPECT_FLOAT_EQ(e.view.fold_animation->height_factor(8, e.now + 75ms), 1.0f);
    // Toggling again ends the running animation first, closing its fold, then opens it animated.
    toggle_fold_at_line(e.view, 3, e.now + 10ms);
    ASSERT_TRUE(e.view.fold_animation);
    EXPECT_TRUE(e.view.fold_animation->opening);
    EXPECT_FALSE(e.map.fold_map().is_folded_at(3));
    // A candidate that hides nothing toggles at once.
    toggle_fold_at_line(e.view, 10, e.now);
    EXPECT_TRUE(e.map.fold_map().is_folded_at(10));
    // Without animations a fold closes at once.
    set_animations_value(e.view, false);
    EXPECT_FALSE(e.view.fold_animation);
    toggle_fold_at_line(e.view, 3, e.now);
    EXPECT_TRUE(e.map.fold_map().is_folded_at(3));
    e.view.folding = false;
    toggle_fold_at_line(e.view, 3, e.now);
    EXPECT_TRUE(e.map.fold_map().is_folded_at(3));
}

TEST(Extensions, SwapOffsetsShrinkToZero) {
    OrgLikeEditor e("a\nb\nc");
    start_swap_animation(e.view, {1}, {2}, 1.0f, e.now);
    EXPECT_FLOAT_EQ(swap_y_offset(e.view, 1, e.now), -1.0f);
    EXPECT_FLOAT_EQ(swap_y_offset(e.view, 2, e.now + 60ms), 0.25f);
    EXPECT_FLOAT_EQ(swap_y_offset(e.view, 0, e.now), 0.0f);
    EXPECT_FLOAT_EQ(swap_y_offset(e.view, 1, e.now + 500ms), 0.0f);
    set_animations_value(e.view, false);
    start_swap_animation(e.view, {1}, {2}, 1.0f, e.now);
    EXPECT_FALSE(e.view.swap_animation);
}

TEST(InlineWidgets, ValidRanges) {
    Rope text("ab\xC3\xA9\ncd");
    EXPECT_TRUE(is_valid_text_range(text, {0, 2}));
    EXPECT_TRUE(is_valid_text_range(text, {2, 4}));
    EXPECT_FALSE(is_valid_text_range(text, {3, 4}));  // inside a character
    EXPECT_FALSE(is_valid_text_range(text, {1, 1}));
    EXPECT_FALSE(is_valid_text_range(text, {1, 6}));  // two lines
    EXPECT_FALSE(is_valid_text_range(text, {5, 9}));
}

}  // namespace
}  // namespace extensions_test
}  // namespace input
