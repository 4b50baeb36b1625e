#include <gtest/gtest.h>

#include "base/input/auto_scroll.hpp"
#include "base/input/pointer.hpp"

namespace input {
namespace input_pointer_test {
namespace {

using platform::MouseButton;
using platform::MouseDownEvent;
using platform::MouseUpEvent;
using platform::Point;

// Lines shaped by the fake text system: every character 5 px wide, rows 20 px
// high; the text element starts at (100, 50) with a 30 px gutter.
struct Painted : ::testing::Test {
    platform::FakeTextSystem ts;
    std::vector<LineLayout> lines;
    std::vector<std::size_t> starts;
    std::vector<float> heights;
    PaintedLines painted;
    platform::Bounds bounds{{100, 50}, {400, 200}};
    InputCore core{FieldKind::Editor};
    PointerGesture gesture;

    platform::ShapedLine shape(std::string_view text) {
        platform::TextRun run;
        run.len = text.size();
        run.font.family = "Mono";
        return ts.shape_line(text, 10, {run});
    }
    // Lays out every line of the text, one row each.
    void lay_out(std::string_view text) {
        core.set_value(text);
        lines.clear();
        starts.clear();
        for (std::size_t l = 0; l < lines_len(core.text); ++l) {
            starts.push_back(line_start_offset(core.text, l));
            lines.push_back(LineLayout{}.lines({shape(slice_line(core.text, l))}));
        }
        painted.lines = lines;
        painted.line_starts = starts;
        painted.row_heights = heights;
        painted.gutter_width = 30;
        painted.metrics = LineLayoutMetrics{20, 370, TextAlign::Left, 5};
    }
    // Window point of column `col` on visible row `row`.
    Point at(std::size_t col, std::size_t row) const {
        return {bounds.left() + 30 + 5.0f * static_cast<float>(col) + 1, bounds.top() + 20.0f * row + 10};
    }
    HitResult hit(Point p, bool single_line = false) {
        return resolve_mouse_position(core.text, core.masked, single_line, &painted, bounds, p);
    }
    void press(Point p, int clicks = 1, platform::Modifiers m = {}, MouseButton b = MouseButton::left,
               bool right_click_menu = true) {
        MouseDownEvent e{b, p, m, clicks};
        mouse_down_selection(core, gesture, e, hit(p), core.kind() != FieldKind::SingleLine, right_click_menu);
    }
    void drag(Point p, const DisplayMap* map = nullptr) {
        drag_selection(core, gesture, map, hit(p), core.is_single_line());
    }
    std::optional<PendingRightClick> release(MouseButton b = MouseButton::left) {
        return mouse_up_selection(core, gesture, MouseUpEvent{b, {}, {}, 1}, true);
    }
    ByteRange active() const { return core.selections.active().range(); }
};

TEST_F(Painted, HitTestsAboveBelowAndPastTheLineEnd) {
    lay_out("alpha beta\ngamma\n\ndelta");
    EXPECT_EQ(hit(at(2, 0)), (HitResult{2, false, 0}));
    EXPECT_EQ(hit(at(3, 1)), (HitResult{14, false, 0}));
    EXPECT_EQ(hit(at(8, 1)), (HitResult{16, false, 3}));  // three blanks past "gamma"
    EXPECT_EQ(hit(at(4, 2)), (HitResult{17, false, 4}));  // the empty line
    // Below the last line: the end of the text, columns past the last line's end.
    EXPECT_EQ(hit({at(7, 0).x, 900}), (HitResult{23, false, 2}));
    // Above the first line's rows (it starts 10 px down): that line's start.
    painted.visible_top = 10;
    EXPECT_EQ(hit({at(6, 0).x, bounds.top() + 2}), (HitResult{0, false, 0}));
    // Left of the text: column 0.
    EXPECT_EQ(hit({bounds.left(), at(0, 1).y + 10}).offset, 11u);
}

TEST_F(Painted, HitTestWithoutLayoutOrTextIsNeutral) {
    lay_out("abc");
    EXPECT_EQ(resolve_mouse_position(core.text, false, false, nullptr, bounds, at(1, 0)), HitResult{});
    EXPECT_EQ(resolve_mouse_position(core.text, false, false, &painted, std::nullopt, at(1, 0)), HitResult{});
    PaintedLines none;
    EXPECT_EQ(resolve_mouse_position(core.text, false, false, &none, bounds, at(1, 0)), (HitResult{3, false, 0}));
    core.set_value("");
    EXPECT_EQ(hit(at(1, 0)), HitResult{});
}

TEST_F(Painted, FoldAnimationShortensALineForTheHitTest) {
    lay_out("one\ntwo\nthree");
    heights = {1.0f, 0.5f};  // "two" is half collapsed: "three" starts at y 30
    painted.row_heights = heights;
    EXPECT_EQ(hit({at(1, 0).x, bounds.top() + 35}).offset, 9u);
}

TEST_F(Painted, MaskedDisplayOffsetsMapToCharacters) {
    // The element shows bullets, three bytes per character.
    core.set_value("pé1");
    core.masked = true;
    starts = {0};
    lines = {LineLayout{}.lines({shape("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2")})};
    painted.lines = lines;
    painted.line_starts = starts;
    painted.gutter_width = 30;
    painted.metrics = LineLayoutMetrics{20, 370, TextAlign::Left, 5};
    EXPECT_EQ(display_to_text_offset(core.text, true, 6), 3u);  // after "pé"
    EXPECT_EQ(display_to_text_offset(core.text, true, 9), 4u);
    EXPECT_EQ(display_to_text_offset(core.text, false, 99), 4u);
    EXPECT_EQ(hit({bounds.left() + 30 + 10, at(0, 0).y}, true).offset, 3u);
}

TEST_F(Painted, DoubleClickSelectsAWordAndDraggingKeepsIt) {
    lay_out("one two three four");
    press(at(5, 0), 2);
    EXPECT_EQ(active(), (ByteRange{4, 7}));
    EXPECT_TRUE(gesture.selecting);
    drag(at(10, 0));  // into "three": grows forward, the word stays covered
    EXPECT_EQ(active(), (ByteRange{4, 10}));
    drag(at(1, 0));  // back before the word: grows backward, still covering it
    EXPECT_EQ(active(), (ByteRange{1, 7}));
    EXPECT_TRUE(core.selections.active().reversed);
    release();
    EXPECT_FALSE(gesture.selecting);
    EXPECT_FALSE(gesture.word_selection_origin);

    press(at(3, 0), 2);  // on the blank between two words
    EXPECT_EQ(active(), (ByteRange{3, 4}));
}

TEST_F(Painted, TripleClickSelectsTheLineThenDragsByCharacters) {
    lay_out("first line\nsecond line\nthird");
    press(at(3, 1), 3);
    EXPECT_EQ(active(), (ByteRange{11, 22}));
    EXPECT_FALSE(gesture.word_selection_origin);
    drag(at(2, 2));
    EXPECT_EQ(active(), (ByteRange{11, 25}));
}

TEST_F(Painted, DoubleClickAtTheEndOrInAMaskedInput) {
    lay_out("abc def");
    core.move_to_with_affinity(2, false);
    press({at(0, 0).x, 900}, 2);  // below everything: the end of the text
    EXPECT_EQ(active(), (ByteRange{2, 2}));
    EXPECT_TRUE(gesture.selecting);
    release();
    core.masked = true;
    press(at(1, 0), 2);
    EXPECT_EQ(active(), (ByteRange{0, 7}));
}

TEST_F(Painted, AltClickAddsACursorUnlessOnASelection) {
    lay_out("aaaa\nbbbb\ncccc");
    core.set_selected_range({0, 3});
    platform::Modifiers alt;
    alt.alt = true;
    press(at(1, 0), 1, alt);  // inside the selection
    EXPECT_EQ(core.selections.size(), 1u);
    EXPECT_EQ(gesture.columnar_anchor, (ColumnarAnchor{1, 0}));
    release();
    press(at(2, 1), 1, alt);
    ASSERT_EQ(core.selections.size(), 2u);
    EXPECT_EQ(active(), (ByteRange{0, 3}));  // the first stays active
    EXPECT_EQ(core.selections.all()[1].range(), (ByteRange{7, 7}));
    release();
    press(at(2, 1), 1, alt);  // on the cursor just added
    EXPECT_EQ(core.selections.size(), 2u);
    release();

    core.multi_cursor = false;  // then alt-click is a plain click
    press(at(1, 2), 1, alt);
    EXPECT_EQ(core.selections.size(), 1u);
    EXPECT_EQ(active(), (ByteRange{11, 11}));
}

TEST_F(Painted, AltClickInASingleLineMovesTheCaret) {
    core = InputCore(FieldKind::SingleLine);
    lay_out("single line");
    platform::Modifiers alt;
    alt.alt = true;
    press(at(3, 0), 1, alt);
    EXPECT_EQ(core.selections.size(), 1u);
    EXPECT_EQ(active(), (ByteRange{3, 3}));
    EXPECT_FALSE(gesture.columnar_anchor);
}

TEST_F(Painted, AltShiftDragSelectsAColumnBlock) {
    lay_out("abcdef\nab\nabcdefgh\nxyz");
    DisplayMap map(nullptr, platform::Font{}, 10);
    map.ensure_text_prepared(core.text);
    platform::Modifiers alt_shift;
    alt_shift.alt = alt_shift.shift = true;
    press(at(1, 0), 1, alt_shift);
    EXPECT_EQ(active(), (ByteRange{1, 1}));
    drag(at(4, 2), &map);
    const auto& all = core.selections.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].range(), (ByteRange{1, 4}));    // the top row is active
    EXPECT_EQ(all[1].range(), (ByteRange{8, 9}));    // "ab": cut at its end
    EXPECT_EQ(all[2].range(), (ByteRange{11, 14}));
    // Upward past the anchor, and past a row's end with blank columns.
    drag({at(0, 0).x + 5 * 8, at(0, 1).y}, &map);  // column 8 on "ab": 6 past its end
    ASSERT_EQ(core.selections.size(), 2u);
    EXPECT_EQ(core.selections.all()[0].range(), (ByteRange{1, 6}));
    EXPECT_EQ(core.selections.all()[1].range(), (ByteRange{8, 9}));
    release();
    EXPECT_FALSE(gesture.columnar_anchor);
}

TEST_F(Painted, RightClickInsideKeepsTheSelectionOutsideMovesTheCaret) {
    lay_out("hello world");
    core.set_selected_range({0, 5});
    press(at(2, 0), 1, {}, MouseButton::right);
    EXPECT_EQ(active(), (ByteRange{0, 5}));
    auto menu = release(MouseButton::right);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->offset, 2u);
    EXPECT_EQ(active(), (ByteRange{0, 5}));

    press(at(8, 0), 1, {}, MouseButton::right);
    EXPECT_EQ(active(), (ByteRange{8, 8}));
    EXPECT_TRUE(release(MouseButton::right));

    // Without the menu a right click changes nothing and opens nothing.
    core.set_selected_range({0, 5});
    press(at(8, 0), 1, {}, MouseButton::right, false);
    EXPECT_EQ(active(), (ByteRange{0, 5}));
    EXPECT_FALSE(release(MouseButton::right));
    // A release without its press only ends the gesture.
    EXPECT_FALSE(release(MouseButton::right));
}

TEST_F(Painted, ShiftClickExtendsAndHeadsNeverSplitCrLf) {
    lay_out("ab\r\ncd");
    press(at(1, 0));
    platform::Modifiers shift;
    shift.shift = true;
    press(at(1, 1), 1, shift);
    EXPECT_EQ(active(), (ByteRange{1, 5}));
    select_to_with_affinity(core, gesture, 3, false);  // between CR and LF
    EXPECT_EQ(active(), (ByteRange{1, 2}));
}

TEST(ScrollClamp, StaysWithinTheContent) {
    struct Row {
        platform::Point wanted;
        TextAlign align;
        bool single_line;
        platform::Point expected;
    };
    platform::Size viewport{100, 50}, content{300, 200};
    for (const Row& r : std::initializer_list<Row>{
             {{-50, -30}, TextAlign::Left, false, {-50, -30}},
             {{20, 10}, TextAlign::Left, false, {0, 0}},
             {{-900, -900}, TextAlign::Left, false, {-200, -150}},
             {{-900, -900}, TextAlign::Center, false, {-202, -150}},  // 2 px further for centred text
             {{-900, -900}, TextAlign::Right, true, {-202, 0}},       // a single line never scrolls down
         }) {
        EXPECT_EQ(clamp_scroll_offset(r.wanted, viewport, content, r.align, r.single_line), r.expected);
    }
    // Content smaller than the viewport: only 0 (or -2 for centred text).
    EXPECT_EQ(clamp_scroll_offset({-40, -40}, {100, 50}, {60, 20}, TextAlign::Center, false), (Point{-2, 0}));
}

TEST(AutoScroll, StepGrowsWithTheDistancePastTheEdgeLine) {
    platform::Bounds b{{0, 100}, {200, 300}};  // bottom at 400
    struct Row {
        float y;
        std::optional<float> step;
    };
    for (const Row& r : std::initializer_list<Row>{
             {250, std::nullopt},
             {384.5f, 12 + 52 * (0.5f / 96)},
             {384, std::nullopt},  // exactly on the inner line: not yet
             {392, 12 + 52 * (8.0f / 96)},  // 8 px above the bottom: about 16.33
             {432, 12 + 52 * (48.0f / 96)},
             {480, 64},
             {600, 64},   // 200 px below the area
             {2000, 64},  // no faster farther away
             {116, std::nullopt},
             {115, -(12 + 52 * (1.0f / 96))},
             {-500, -64},
         }) {
        auto got = AutoScroll::compute_delta(b, r.y);
        ASSERT_EQ(got.has_value(), r.step.has_value()) << r.y;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *r.step) << r.y;
        }
    }
}

}  // namespace
}  // namespace input_pointer_test
}  // namespace input
