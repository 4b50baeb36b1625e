/*
 * Lays out and paints inputs in a test window and checks the geometry and the drawn primitives.
 * Harness owns the app, the window and the state: a test changes the state through update, select
 * or place_caret, calls draw, and reads the last layout, the scene or the view. Expected positions
 * are worked out by hand from the fixed metrics of the fake text system. Since draw also lets
 * pending work run, tests that count frames or step through an animation call the window directly.
 * A few tests build a LastLayout by hand and need no window.
 */
#include "base/input/text_element.hpp"

#include <gtest/gtest.h>

#include "base/input/range_paths.hpp"
#include "base/input/scroll_metrics.hpp"
#include "base/input/state.hpp"
#include "base/theme.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input {
namespace text_element_test {
namespace {

using namespace platform;
using Pt = platform::Point;
using std::chrono::milliseconds;

// The colours differ from one another so that quads_of and the run checks can tell by colour alone
// what was painted.
const Hsla fg = hsla(0, 0, 0.1f, 1), muted = hsla(0, 0, 0.5f, 1), caret = hsla(0.3f, 1, 0.5f, 1),
           selection = hsla(0.6f, 1, 0.5f, 0.4f), guide = hsla(0.1f, 0.5f, 0.5f, 1);

// A text input drawn at (0, 0) in a box of the given size, with the fake text
// system: 8 px per character, 20 px lines.
template <class M>
struct Harness {
    using State = InputBaseState<M>;
    TestApp t;
    std::unique_ptr<Window> window;
    std::optional<Entity<State>> state;
    // Read by the root builder on each frame, so a test resizes the input by assigning here and
    // drawing again.
    float width = 400, height = 200;
    int notifies = 0;
    Subscription observer;

    explicit Harness(std::string_view text, LayoutMode mode = LayoutMode::plain(), float w = 400, float h = 200)
        : width(w), height(h) {
        window = t.open_window([this](Window&, App&) -> AnyElement {
            // True for the frames before the constructor has created the state, which itself needs
            // the open window.
            if (!state) return div();
            return div().w(px(width)).h(px(height)).child(text_element(*state, "Type here"));
        });
        state = t.app.new_entity<State>([&](typename State::Cx& cx) {
            auto s = State::make(*window, cx);
            s.view.mode = mode;
            s.view.resolved_style.foreground = fg;
            s.view.resolved_style.muted_foreground = muted;
            s.view.resolved_style.cursor_color = caret;
            s.view.resolved_style.selection_color = selection;
            s.view.resolved_style.guide_color = guide;
            // Off, so that the caret and the folds reach their final place in one frame. The
            // animation tests switch it on again.
            s.view.animations = false;
            return s;
        });
        // Registered before the text is set, so the count need not be 0 when a test starts. Tests
        // compare it with a value saved earlier.
        observer = t.app.observe(state->id(), [this](App&) {
            ++notifies;
            return true;
        });
        update([&](State& s, auto& cx) { s.set_value(text, cx); });
        draw();
    }
    template <class F>
    void update(F f) {
        state->update(t.app, [&](State& s, typename State::Cx& cx) { f(s, cx); });
    }
    // Goes through the edit path, which also does what follows a cursor move, such as closing
    // menus. Use place_caret to leave the scrolling to the frame.
    void select(std::size_t start, std::size_t end) {
        update([&](State& s, auto& cx) { s.edit(cx, [&](InputCore& c) { c.set_selected_range({start, end}); }); });
    }
    // Moves the caret without the movement code's own scrolling.
    void place_caret(std::size_t offset) {
        update([&](State& s, auto& cx) {
            // The id is derived from the offset, so carets at different offsets have different ids
            // and a move is also a new selection.
            s.configure().selections.replace_all({Selection::cursor(1000 + offset, offset)});
            // Changing the selections through configure bypasses the edit path, so the
            // notification is sent by hand.
            cx.notify();
        });
    }
    void focus() { window->focus(state->read(t.app).focus_handle); }
    void draw() {
        // Asks for a frame even when nothing has changed, so that draw always paints the current
        // state.
        window->refresh();
        window->draw();
        t.run_until_parked();
    }
    // Removes the const of the read access so that tests can pass the view to functions that write
    // to it. Writes made this way notify nobody.
    TextViewState& view() { return const_cast<TextViewState&>(state->read(t.app).view); }
    // Needs a frame to have been drawn, which the constructor sees to. Do not hold the reference
    // across a draw, as the next frame may replace the layout.
    const LastLayout& layout() { return *view().last_layout; }
    const Scene& scene() { return window->scene(); }
    // The pointers lead into the current scene, so fetch them again after each draw.
    std::vector<const Quad*> quads_of(Hsla color) {
        std::vector<const Quad*> out;
        for (auto* q : scene().template all<Quad>())
            if (q->background.solid() == color) out.push_back(q);
        return out;
    }
    std::vector<const GlyphRun*> runs_with(std::string_view text) {
        // Compares the whole run, padding included: a line number has to be looked up as " 1", not
        // as "1".
        std::vector<const GlyphRun*> out;
        for (auto* g : scene().template all<GlyphRun>())
            if (g->text == text) out.push_back(g);
        return out;
    }
};

// No line break after the last line, so there are exactly n lines. With the default "x" a line
// takes two bytes, which is why tests write 2 * k for the start of line k, counted from 0.
std::string lines_of(std::size_t n, std::string_view each = "x") {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += std::string(each) + (i + 1 < n ? "\n" : "");
    return s;
}

LayoutMode editor(bool numbers = true, bool folding = true) {
    LayoutMode m = LayoutMode::code_editor("text");
    m.code_editor()->line_number = numbers;
    m.code_editor()->folding = folding;
    return m;
}

TEST(TextElement, GutterWidthFollowsTheLineCountAndGutterContent) {
    // The cases of 9 and 10 lines lie on either side of a new digit: (1 + 1) * 8 = 16 against (2 +
    // 1) * 8 = 24.
    struct Case {
        const char* name;
        std::size_t lines;
        bool numbers, folding, marker;
        float want;
    };
    // "+" repeated (digits + 1) times at 8 px, + 10, + 18 for chevrons or markers.
    for (const Case& c : {Case{"one line", 1, true, true, false, 16 + 28}, Case{"9 lines", 9, true, true, false, 16 + 28},
                          Case{"10 lines", 10, true, true, false, 24 + 28}, Case{"100 lines", 100, true, true, false, 32 + 28},
                          Case{"numbers off", 5, false, true, false, 28}, Case{"no chevrons", 5, true, false, false, 26}}) {
        Harness<EditorMode> h(lines_of(c.lines), editor(c.numbers, c.folding));
        EXPECT_FLOAT_EQ(h.layout().gutter_width, c.want) << c.name;
    }
    Harness<TextareaMode> area("a\nb");
    EXPECT_FLOAT_EQ(area.layout().gutter_width, 0);
    // A text area has no number column, so a single marker brings the 18 px alone, without the 10
    // that a code editor adds.
    area.update([](auto& s, auto&) { s.view.gutter_markers.push_back(GutterMarker{"icons/dot.svg", nullptr, 1, {}}); });
    area.draw();
    EXPECT_FLOAT_EQ(area.layout().gutter_width, 18);
}

TEST(TextElement, LineNumbersAreRightAlignedAndTheCursorLineIsInTheForeground) {
    Harness<EditorMode> h(lines_of(12), editor(true, false));
    h.select(2, 2);  // line 2
    h.draw();
    // Twelve lines need two digits, and the column is one character wider, so a one-digit number
    // carries two spaces in front.
    auto two = h.runs_with("  2");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0]->color, fg);
    auto one = h.runs_with("  1");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->color, muted);
    // The alignment lies in the padding of the text: the run itself starts at the left edge.
    EXPECT_FLOAT_EQ(two[0]->origin.x, 0);
}

TEST(TextElement, WrappedLineShowsItsNumberOnceAndTheNextNumberBelowAllRows) {
    // Gutter 26 + 18, wrap width 200 - 44 - 10 = 146: 18 characters a row.
    Harness<EditorMode> h(std::string(50, 'a') + "\nb", editor(true, true), 200, 200);
    // 50 characters at 18 a row make rows of 18, 18 and 14, so the next number sits 3 * 20 = 60 px
    // further down.
    ASSERT_EQ((*h.layout().lines)[0].rows().size(), 3u);
    auto one = h.runs_with(" 1"), two = h.runs_with(" 2");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_FLOAT_EQ(two[0]->origin.y - one[0]->origin.y, 60);
}

TEST(TextElement, FoldChevronsShowFoldedLinesAndTheCursorLineAndToggleOnClick) {
    Harness<EditorMode> h(lines_of(10), editor(true, true));
    h.update([](auto& s, auto&) {
        s.view.map().set_fold_candidates({{0, 3}, {5, 8}});
        s.view.map().set_folded(5, true);
    });
    h.window->simulate_mouse_move({300, 150});  // away from the gutter
    h.select(0, 0);
    h.draw();
    auto svgs = h.scene().all<SvgPrimitive>();
    ASSERT_EQ(svgs.size(), 2u);  // the cursor's line and the folded one
    EXPECT_NE(svgs[0]->data.find("m6 9 6 6 6-6"), std::string::npos);
    EXPECT_NE(svgs[1]->data.find("m9 18 6-6-6-6"), std::string::npos);
    // Lines 6 and 7 are hidden.
    EXPECT_EQ(h.layout().visible_lines, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 8, 9}));

    // Copied by value, because svgs points into a scene that the redraw after the click may
    // replace.
    Bounds chevron = svgs[1]->bounds;
    h.window->simulate_click(chevron.center());
    h.t.run_until_parked();
    EXPECT_FALSE(h.view().map().fold_map().is_folded_at(5));
    // There is no call to draw here: the click itself has to lead to a new layout with all ten
    // lines.
    EXPECT_EQ(h.layout().visible_lines.size(), 10u);
}

TEST(TextElement, IndentGuidesFollowIndentLevelsAndCarryOverEmptyLines) {
    LayoutMode m = editor(false, false);
    m.code_editor()->tab_size.tab_size = 4;
    // With a tab size of 4, eight blanks give guides at columns 0 and 4, and so do five blanks.
    // The empty line between them takes over both; the lines without an indent have none.
    Harness<EditorMode> h("a\n        b\n\n     c\nd", m);
    auto paths = h.scene().all<PathPrimitive>();
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_TRUE(paths[0]->stroke);
    std::vector<std::pair<float, float>> segments;  // (x, top y)
    for (const auto& c : paths[0]->commands)
        if (c.kind == PathCommand::Kind::move_to) segments.push_back({c.to.x, c.to.y});
    // Without numbers and chevrons the gutter is 10 px wide, and one tab of four characters is 32
    // px.
    float g = 10, tab = 32;
    std::vector<std::pair<float, float>> want{{g, 20}, {g + tab, 20}, {g, 40}, {g + tab, 40}, {g, 60}, {g + tab, 60}};
    EXPECT_EQ(segments, want);
}

TEST(TextElement, SelectionPolygonCoversRowsAndShowsOnlyWhileFocused) {
    Harness<TextareaMode> h("abcd\nefgh\nij");
    // Offset 7 is column 2 of the second line, because "abcd" and its line break take five bytes.
    h.select(1, 7);
    h.draw();
    EXPECT_TRUE(h.scene().all<PathPrimitive>().empty());
    h.focus();
    h.draw();
    auto paths = h.scene().all<PathPrimitive>();
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_TRUE(paths[0]->fill);
    EXPECT_EQ(paths[0]->fill->solid(), selection);
    // First row from x 8 to the line's end (32), second row from 0 to x 16.
    std::vector<Pt> pts;
    for (const auto& c : paths[0]->commands)
        if (c.kind != PathCommand::Kind::close) pts.push_back(c.to);
    // The outline starts at the top right corner of the first row, goes down the right-hand side
    // and returns up the left.
    std::vector<Pt> want{{32, 0}, {32, 20}, {8, 20}, {16, 20}, {16, 40}, {0, 40}, {0, 20}, {8, 20}, {8, 0}};
    EXPECT_EQ(pts, want);
    // The input keeps its focus handle, but an inactive window hides the selection just as a lost
    // focus does.
    h.window->deactivate();
    h.draw();
    EXPECT_TRUE(h.scene().all<PathPrimitive>().empty());
}

TEST(TextElement, SelectedLineBreakIsSixWide) {
    Harness<TextareaMode> h("ab\ncd");
    h.focus();
    h.select(2, 3);
    h.draw();
    auto paths = h.scene().all<PathPrimitive>();
    ASSERT_EQ(paths.size(), 1u);
    // Only the break is selected, so the shape reaches from the end of the text at 16 to 16 + 6 =
    // 22. Where text on the row is selected too, as in the test above, the break adds no width.
    EXPECT_EQ(paths[0]->commands[0].to, (Pt{22, 0}));
}

TEST(TextElement, CursorQuadOnlyWhileFocusedInAnActiveWindow) {
    Harness<EditorMode> h("hello\nworld", editor(true, true));
    h.select(3, 3);
    h.draw();
    EXPECT_TRUE(h.quads_of(caret).empty());
    h.focus();
    h.draw();
    auto q = h.quads_of(caret);
    ASSERT_EQ(q.size(), 1u);
    float g = h.layout().gutter_width;
    EXPECT_FLOAT_EQ(q[0]->bounds.origin.x, g + 24);
    // The caret is 17 px high and centred in the 20 px line: (20 - 17) / 2 = 1.5.
    EXPECT_FLOAT_EQ(q[0]->bounds.origin.y, 1.5f);
    EXPECT_FLOAT_EQ(q[0]->bounds.size.width, 2);
    EXPECT_FLOAT_EQ(q[0]->bounds.size.height, 17);
    ASSERT_TRUE(h.layout().cursor_bounds);
    h.window->deactivate();
    h.draw();
    EXPECT_TRUE(h.quads_of(caret).empty());
}

TEST(TextElement, CursorFollowScrollsOneLinePerSelectionChange) {
    Harness<TextareaMode> h(lines_of(100));  // 10 rows visible; padding 1 line
    h.focus();
    h.place_caret(2 * 10);  // line 10, just below the view
    h.draw();
    // With its line of padding, row 10 would need 10 * 20 - 200 + 2 * 20 = 40 px. For a row this
    // close the follow moves a single line, 20 px.
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, -20);
    h.draw();
    // A second frame with the same selection must not scroll further; the step belongs to the
    // selection change, not to the frame.
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, -20);
    h.update([](auto& s, auto&) { s.view.scroll_handle.set_offset({0, -100}); });
    h.place_caret(0);
    h.draw();  // above the view: straight to the top edge
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, 0);
    h.place_caret(2 * 50);  // far below, as after typing in a view scrolled away: row 50 at the bottom, one line in
    h.draw();
    // Far away the full distance is covered at once: 1000 - 200 + 40 = 840 px.
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, -(50 * 20 - 200 + 2 * 20));
    h.draw();
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, -(50 * 20 - 200 + 2 * 20));
}

// A resize wraps every line anew: the line at the top of the view stays at the
// top, not the row number, which in a long wrapped note is far other text.
TEST(TextElement, AResizeKeepsTheTopLineOfTheView) {
    Harness<EditorMode> h(lines_of(100, std::string(60, 'w')), editor(false, false));
    h.update([](auto& s, auto&) { s.configure().soft_wrap = true; });
    // The rows must be wrapped by a frame before display_row_count below can tell how many a line
    // takes.
    h.draw();
    ASSERT_EQ(h.layout().first_line, 0u);
    const float rows_per_line = float(h.view().map().display_row_count()) / 100.0f;
    ASSERT_GT(rows_per_line, 1.0f);  // 60 characters do not fit in one row at 400 px
    h.update([&](auto& s, auto&) { s.view.scroll_handle.set_offset({0, -20.0f * rows_per_line * 40}); });
    h.draw();
    ASSERT_EQ(h.layout().first_line, 40u);
    // Wider, narrower and back to the first width, without scrolling in between, so that a small
    // drift at each step would add up and show.
    for (float w : {800.0f, 300.0f, 400.0f}) {
        SCOPED_TRACE(w);
        h.width = w;
        h.draw();
        EXPECT_EQ(h.layout().first_line, 40u);
    }
}

// The cursor's line is the one being written: when the width changes (the
// sidebar shown or hidden) and the lines above it wrap to more or fewer rows,
// it stays at the height it was in the view, where keeping the top line would
// push it below the bottom edge.
TEST(TextElement, AResizeKeepsTheCursorRowAtItsHeightInTheView) {
    Harness<EditorMode> h(lines_of(100, std::string(60, 'w')), editor(false, false));
    h.update([](auto& s, auto&) { s.configure().soft_wrap = true; });
    h.draw();
    const float rows_per_line = float(h.view().map().display_row_count()) / 100.0f;
    h.update([&](auto& s, auto&) { s.view.scroll_handle.set_offset({0, -20.0f * rows_per_line * 40}); });
    h.draw();
    ASSERT_EQ(h.layout().first_line, 40u);
    h.focus();
    h.place_caret(43 * 61 + 50);  // line 43, on its second row
    h.draw();
    ASSERT_TRUE(h.layout().cursor_bounds);
    const float y = h.layout().cursor_bounds->origin.y;
    ASSERT_GT(y, 100.0f);  // low in the 200 px view
    for (float w : {150.0f, 800.0f, 120.0f, 400.0f}) {
        SCOPED_TRACE(w);
        h.width = w;
        h.draw();
        ASSERT_TRUE(h.layout().cursor_bounds);
        EXPECT_FLOAT_EQ(h.layout().cursor_bounds->origin.y, y);
        EXPECT_LT(h.layout().first_line, 44u);
        EXPECT_GE(h.layout().end_line, 44u);
    }
}

TEST(TextElement, SelectAllNeverScrolls) {
    Harness<TextareaMode> h(lines_of(100));
    h.focus();
    // This leaves a selection that reaches the end of the text, 90 lines below the view, and still
    // the view must stay where it is.
    h.update([](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.select_all(); }); });
    h.draw();
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, 0);
}

TEST(TextElement, FocusModeFadesLinesOutsideTheCursorParagraph) {
    Harness<EditorMode> h("one\n\nthree\nfour\n\nsix", editor(false, false));
    h.update([](auto& s, auto&) { s.view.focus_mode = true; });
    // "four" starts at offset 11. Its paragraph is bounded by the empty lines, so "three" belongs
    // to it as well.
    h.select(12, 12);  // in "four"
    h.draw();
    auto alpha = [&](std::string_view t) {
        auto r = h.runs_with(t);
        // -1 for a run that was not found, so that a missing line cannot pass for a faded one.
        return r.empty() ? -1.0f : r[0]->color.a;
    };
    EXPECT_NEAR(alpha("one"), 0.4f, 1e-5);
    EXPECT_NEAR(alpha("six"), 0.4f, 1e-5);
    EXPECT_FLOAT_EQ(alpha("three"), 1);
    EXPECT_FLOAT_EQ(alpha("four"), 1);
}

TEST(TextElement, MaskedInputPaintsBulletsAndNeverExposesItsText) {
    Harness<InputMode> h("p\xC3\xA4ss");
    h.update([](auto& s, auto& cx) {
        s.configure().masked = true;
        cx.notify();
    });
    h.focus();
    h.draw();
    std::string text = h.scene().text();
    EXPECT_EQ(text, "\u2022\u2022\u2022\u2022");
    // The layout counts in the text that is shown: four bullets of three bytes each. The stored
    // text has five bytes.
    EXPECT_EQ(h.layout().visible_end, 12u);
    InputStateHandler<InputMode> handler(h.t.app, *h.state);
    // The input method gets no text at all from a masked field, not even the bullets.
    EXPECT_FALSE(handler.text_for_range({0, 4}, nullptr));
    // Geometry still answers in the text's own offsets: "ä" ends at bullet 2.
    auto b = handler.bounds_for_range({0, 2});
    ASSERT_TRUE(b);
    // Two UTF-16 units of the text stand for two bullets, 2 * 8 = 16 px, although they take three
    // bytes.
    EXPECT_FLOAT_EQ(b->size.width, 16);
}

TEST(TextElement, PlaceholderInTheMutedColourWhileEmpty) {
    Harness<TextareaMode> h("");
    auto r = h.runs_with("Type here");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->color, muted);
}

TEST(TextElement, FoldAnimationClipsCollapsingLinesUnderTheFakeClock) {
    Harness<EditorMode> h(lines_of(30), editor(true, true));
    h.update([&](auto& s, auto&) {
        s.view.animations = true;
        s.view.map().set_fold_candidates({{9, 21}});
        // The start time comes from the app's own clock, so advance_clock moves the animation and
        // no real time has to pass.
        toggle_fold_at_line(s.view, 9, view_now(h.t.app));
    });
    h.t.advance_clock(milliseconds(75));  // t = 0.5: factor (1 - t)^2 = 0.25
    h.draw();
    ASSERT_FALSE(h.layout().row_heights.empty());
    // Gives the position among the laid-out lines, not the line number; row_height and line_top
    // take that position.
    auto k = h.layout().index_of(10);
    ASSERT_TRUE(k);
    EXPECT_NEAR(h.layout().row_height(*k), 0.25f, 1e-3);
    // A quarter of a 20 px line is 5 px, and the line below starts right there.
    EXPECT_NEAR(h.layout().line_top(*k + 1) - h.layout().line_top(*k), 5, 1e-2);
    bool clipped = false;
    // Collapsing lines are cut by a mask, not squeezed. Finding one "x" with a mask lower than 6
    // px shows that the 5 px line is clipped.
    for (const auto& item : h.scene().items())
        if (auto* g = std::get_if<GlyphRun>(&item.primitive); g && g->text == "x" && item.mask &&
                                                                item.mask->size.height < 6)
            clipped = true;
    EXPECT_TRUE(clipped);
    // 75 + 80 = 155 ms lies past the end at 150 ms, so the fold is now complete and its hidden
    // lines leave the layout.
    h.t.advance_clock(milliseconds(80));
    h.draw();
    EXPECT_TRUE(h.view().map().fold_map().is_folded_at(9));
    EXPECT_FALSE(h.view().fold_animation);
    EXPECT_FALSE(h.layout().index_of(10));
}

TEST(TextElement, FoldedRowsDoNotAddToTheScrollHeight) {
    Harness<EditorMode> h(lines_of(100), editor(false, true));
    float unfolded = h.view().last_scroll_size.height;
    h.update([](auto& s, auto& cx) {
        s.view.map().set_fold_candidates({{10, 90}});
        s.view.map().set_folded(10, true);
        cx.notify();
    });
    h.draw();
    EXPECT_FLOAT_EQ(unfolded - h.view().last_scroll_size.height, 79 * 20);
}

TEST(TextElement, SteadyElementStopsNotifying) {
    Harness<EditorMode> h(lines_of(5), editor(true, true));
    h.focus();
    h.select(3, 3);
    h.draw();
    // Drawn twice before counting, because the frame after a change may itself ask for one more.
    h.draw();
    int before = h.notifies;
    h.draw();
    h.draw();
    EXPECT_EQ(h.notifies, before);
    // A cursor move: the frame notifies again only while overlays are drawn at the cursor.
    h.select(5, 5);
    // Saved after the selection has changed, so that the notification of the change itself is not
    // counted as one of the frame's.
    int moved = h.notifies;
    h.draw();
    EXPECT_EQ(h.notifies, moved);
    h.update([](auto& s, auto&) { s.view.overlays_shown = true; });
    h.select(7, 7);
    moved = h.notifies;
    h.draw();
    EXPECT_EQ(h.notifies, moved + 1);
}

// A frame asks for another only when one is needed: what was drawn from the
// last layout follows the new one, and lines chosen at another offset than
// the one kept are laid out again. A cursor move on screen costs one frame.
TEST(TextElement, AFrameNotifiesOnlyWhenAnotherOneIsNeeded) {
    using H = Harness<EditorMode>;
    struct Case {
        const char* name;
        bool menu_open;
        std::function<void(H&)> act;
        int notifies;
        bool scrolls = false;
    };
    // Ten rows down, as the page keys move: the cursor leaves the lines shown.
    const auto page_down = [](H& h) {
        h.update([](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.move_vertical(10, true); }); });
    };
    // A follow and a page down differ in who scrolls. place_caret leaves it to the frame, which
    // has chosen its lines by then and needs another one; the movement code scrolls beforehand, so
    // the frame is right at once.
    const Case cases[] = {
        {"nothing changes", false, [](H&) {}, 0},
        {"the cursor moves on screen", false, [](H& h) { h.select(5, 5); }, 0},
        {"the cursor moves under an open menu", true, [](H& h) { h.select(5, 5); }, 1},
        {"the cursor's follow scrolls past the lines chosen", false, [](H& h) { h.place_caret(2 * 10); }, 1},
        {"a page down scrolls", false, page_down, 0, true},
        {"a page down under an open menu", true, page_down, 1, true},
        {"the width changes", false, [](H& h) { h.width = 300; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input for each case, so that no scroll offset, width or menu carries over.
        H h(lines_of(20), editor(true, true));
        h.focus();
        h.select(3, 3);
        h.draw();
        h.draw();
        int before = h.notifies;
        h.draw();
        EXPECT_EQ(h.notifies, before);  // a steady element stops notifying
        c.act(h);
        // Moving the cursor closes menus: this one is opened again for the frame.
        h.update([&](auto& s, auto&) { s.extras.context_menu.completion_open = c.menu_open; });
        before = h.notifies;
        const float scroll_before = h.view().scroll_handle.offset().y;
        // Not h.draw(), which would go on to run pending work: the count has to cover exactly one
        // frame.
        h.window->refresh();
        h.window->draw();
        EXPECT_EQ(h.notifies - before, c.notifies);
        if (c.scrolls) EXPECT_LT(h.view().scroll_handle.offset().y, scroll_before);
        // Once the frames asked for are drawn, drawing again changes nothing.
        h.window->run_until_settled();
        // A copy, because the next draw replaces the contents of the scene it is compared with.
        const std::vector<SceneItem> drawn = h.scene().items();
        h.draw();
        EXPECT_EQ(h.scene().items(), drawn);
    }
}

TEST(TextElement, VerticalMovementSkipsFoldedLinesAndCountsWrappedRows) {
    Harness<EditorMode> h(lines_of(6, "ab"), editor(false, true));
    h.update([](auto& s, auto& cx) {
        s.view.map().set_fold_candidates({{1, 4}});
        s.view.map().set_folded(1, true);
        cx.notify();
    });
    // Vertical movement works on what is laid out, so the fold has to be drawn before the caret
    // moves.
    h.draw();
    h.select(1 * 3, 1 * 3);  // line 1, the fold's first line
    h.update([](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.move_vertical(1, true); }); });
    EXPECT_EQ(h.state->read(h.t.app).core().text.offset_to_line(h.state->read(h.t.app).core().cursor()), 4u);
}

TEST(TextElement, CharacterStepsCrossAClosedFoldAndAnInlineWidgetAtOnce) {
    Harness<EditorMode> h("ab\nc\nd\neXYZf", editor(false, true));
    h.update([](auto& s, auto& cx) {
        s.view.map().set_fold_candidates({{0, 3}});
        s.view.map().set_folded(0, true);
        s.view.inline_widgets.push_back(InlineWidget{"/tmp/i.png", {7, 10}, 16, 16});
        cx.notify();
    });
    h.draw();
    auto right = [&] {
        h.update([](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.right(); }); });
        return h.state->read(h.t.app).core().cursor();
    };
    h.place_caret(2);  // the end of the fold's first line
    std::size_t after_fold = right();
    std::size_t line = h.state->read(h.t.app).core().text.offset_to_line(after_fold);
    EXPECT_EQ(line, 3u) << after_fold;  // lines 1 and 2 are hidden
    h.place_caret(7);
    // The widget covers bytes 7 to 10, so a step from its start goes to its end and never stops at
    // 8 or 9.
    EXPECT_EQ(right(), 10u);
}

TEST(TextElement, InputMethodGeometryComesFromTheLastLayout) {
    Harness<TextareaMode> h("abc\ndefg");
    InputStateHandler<TextareaMode> handler(h.t.app, *h.state);
    auto b = handler.bounds_for_range({5, 7});
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, (Bounds{{8, 20}, {16, 20}}));
    // x 17 is nearest to column 2 and y 25 lies on the second line, which gives 4 + 2 = 6.
    EXPECT_EQ(handler.character_index_for_point({17, 25}), 6u);
    EXPECT_EQ(handler.character_index_for_point({2, 5}), 0u);
    // A point far below the text has no character; it is not pulled to the last line.
    EXPECT_FALSE(handler.character_index_for_point({2, 500}));
}

TEST(TextElement, InlineImageTakesItsScaledWidthAndGoesThroughThePlatformImage) {
    Harness<TextareaMode> h("abXYZcd");
    h.update([](auto& s, auto& cx) {
        s.view.inline_widgets.push_back(InlineWidget{"/tmp/picture.png", {2, 5}, 400, 200});
        cx.notify();
    });
    h.draw();
    auto images = h.scene().all<ImagePrimitive>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->source, "/tmp/picture.png");
    // The image is scaled to the line height, keeping its proportions: 400 * 20 / 200 = 40 px
    // wide. It starts after "ab" at 16.
    EXPECT_EQ(images[0]->bounds, (Bounds{{16, 0}, {40, 20}}));
    // The three blanks under it shape 24 wide: every later glyph moves 16 right.
    const auto& row = (*h.layout().lines)[0].rows()[0];
    auto c = std::find_if(row.glyphs.begin(), row.glyphs.end(), [](const ShapedGlyph& g) { return g.index == 5; });
    ASSERT_NE(c, row.glyphs.end());
    EXPECT_FLOAT_EQ(c->x, 56);
    EXPECT_FLOAT_EQ(row.width, 7 * 8 + 16);
}

// A heading's tags drawn at the tags column: the blanks before them are
// spread over the room, every caret position inside them drawn at a place of
// its own; a title that reaches the column keeps its blanks as they are.
TEST(TextElement, TagPaddingIsDrawnWideEnoughForTheTagsToEndAtTheColumn) {
    Harness<TextareaMode> h("* Task  :work:\n* A much longer title  :x:");
    h.update([](auto& s, auto& cx) {
        // Offsets count through the whole text. The second line starts at 15 and its title is 21
        // characters long, so its blanks are at 36 to 38.
        s.view.map().set_tag_padding_ranges({{6, 8}, {36, 38}});
        s.view.tags_column = 20;
        cx.notify();
    });
    h.draw();
    const auto& first = (*h.layout().lines)[0].rows()[0];
    // The index counts from the start of the line, so offset 38 of the text is looked up as 38 -
    // 15. It gives -1 when no glyph starts there.
    auto x_of = [](const platform::ShapedLine& row, std::size_t index) {
        for (const auto& g : row.glyphs)
            if (g.index == index) return g.x;
        return -1.0f;
    };
    // ":work:" is six characters long, so it has to start at column 14, at 112 px, where typed
    // blanks would leave it at 64.
    EXPECT_FLOAT_EQ(x_of(first, 8), (20 - 6) * 8) << "\":work:\" ends at column 20";
    EXPECT_FLOAT_EQ(x_of(first, 6), 6 * 8);
    EXPECT_GT(x_of(first, 7), x_of(first, 6));
    EXPECT_LT(x_of(first, 7), x_of(first, 8));
    EXPECT_FLOAT_EQ(first.width, 20 * 8);
    const auto& second = (*h.layout().lines)[1].rows()[0];
    EXPECT_FLOAT_EQ(x_of(second, 38 - 15), (38 - 15) * 8) << "too long to move";

    // A window too narrow for the column (wrap width 130 - 10 = 120, 15
    // characters): the tags stay where they are typed, on screen.
    Harness<TextareaMode> narrow("* Task  :work:", LayoutMode::plain(), 130, 200);
    narrow.update([](auto& s, auto& cx) {
        s.view.map().set_tag_padding_ranges({{6, 8}});
        s.view.tags_column = 20;
        cx.notify();
    });
    narrow.draw();
    const auto& row = (*narrow.layout().lines)[0].rows()[0];
    // Column 20 would need 160 px, more than the 120 there are, and the padding is not spread at
    // all instead of being spread in part.
    EXPECT_FLOAT_EQ(x_of(row, 8), 8 * 8);
    EXPECT_LE(row.width, 120);
}

TEST(TextElement, WrappedOrgLinesHangAfterTheirBulletOrStars) {
    // Wrap width 100 - 10 = 90: 11 characters a row.
    struct Case {
        const char* line;
        float indent;
    };
    // The indent covers the marker and the blank after it: "** " is three characters, "  - " with
    // its leading blanks four. In "*emph*" no blank follows the star, so it is no heading and
    // nothing hangs.
    for (const Case& c : {Case{"** title words here more", 3 * 8}, Case{"  - item words here more", 4 * 8},
                          Case{"*emph* words here more", 0}}) {
        Harness<TextareaMode> h(c.line, LayoutMode::plain(), 100, 200);
        const LineLayout& l = (*h.layout().lines)[0];
        ASSERT_GE(l.rows().size(), 2u) << c.line;
        EXPECT_FLOAT_EQ(l.wrap_indent, c.indent) << c.line;
    }
}

TEST(TextElement, DiagnosticsAreWavyUnderlinesInTheirSeverityColour) {
    Harness<EditorMode> h("let x = 1", editor(false, false));
    DiagnosticSet diagnostics(Rope("let x = 1"));
    DiagnosticEntry e;
    e.lsp_range = {{0, 4}, {0, 5}};
    e.severity = DiagnosticSeverity::Warning;
    diagnostics.set_entries({e});
    const Hsla warn = hsla(0.1f, 1, 0.5f, 1);
    h.update([&](auto& s, auto& cx) {
        s.view.diagnostics = &diagnostics;
        // A warning is drawn in the colour of slot 2, so this is the slot to set.
        s.view.resolved_style.diagnostic_colors[2] = warn;
        cx.notify();
    });
    h.draw();
    auto lines = h.scene().all<UnderlinePrimitive>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]->wavy);
    EXPECT_EQ(lines[0]->color, warn);
    // 10 px of gutter plus four characters: the line starts under the "x" of the diagnostic's
    // range.
    EXPECT_FLOAT_EQ(lines[0]->origin.x, 10 + 4 * 8);
    // The view holds a plain pointer, and diagnostics, declared after h, is destroyed before it.
    // Clearing the pointer keeps the view from outliving what it points to.
    h.update([](auto& s, auto&) { s.view.diagnostics = nullptr; });
}

TEST(TextElement, HorizontalFollowKeepsTheCaretInsideTheRightMargin) {
    Harness<InputMode> h(std::string(30, 'a'), LayoutMode::plain(), 200, 20);
    h.focus();
    h.place_caret(25);  // x 200
    h.draw();
    auto q = h.quads_of(caret);
    ASSERT_EQ(q.size(), 1u);
    // Offset 25 is at x 200, exactly the width of the box. The text scrolls 10 px so that the
    // caret keeps that margin on the right.
    EXPECT_FLOAT_EQ(q[0]->bounds.origin.x, 190);
}

TEST(TextElement, ScrollToWithPaddingShowsTheRowAndHonoursHints) {
    Harness<TextareaMode> h(lines_of(100));
    auto& core = h.state->read(h.t.app).core();
    auto& view = h.view();
    ASSERT_TRUE(scroll_to_with_padding(core, view, 2 * 50, ScrollHint::None, false));
    // The bottom of row 50 is at 1020; one line of padding makes 1040, less the view's 200 gives
    // 840. The result is a pending offset, not yet a scroll.
    EXPECT_FLOAT_EQ(view.pending_scroll->y, -(50 * 20 + 20 + 20 - 200));
    view.pending_scroll.reset();
    ASSERT_TRUE(scroll_to_with_padding(core, view, 2 * 50, ScrollHint::TowardsStart, false));
    // The row lies towards the end, which the hint rules out. The call still succeeds, with the
    // offset the view already had.
    EXPECT_FLOAT_EQ(view.pending_scroll->y, 0);  // never towards the end
    // While this is set the call refuses and returns false, whatever the offset.
    view.keep_scroll_position = true;
    EXPECT_FALSE(scroll_to_with_padding(core, view, 0, ScrollHint::None, false));
    view.keep_scroll_position = false;
    view.pending_scroll.reset();
    h.draw();
}

TEST(TextElement, RequestedHeightByLayoutMode) {
    struct Case {
        const char* name;
        FieldKind kind;
        LayoutMode mode;
        std::size_t wrap_rows;
        float min_height;
    };
    // The cases are taken by value because update_auto_grow changes the mode. Eight rows are
    // capped at five, 5 * 20 = 100, while plain rows ask for one line however many there are.
    for (Case c : {Case{"auto grow, 3 rows of 5", FieldKind::Textarea, LayoutMode::auto_grow(1, 5), 3, 60},
                   Case{"auto grow, 8 rows of 5", FieldKind::Textarea, LayoutMode::auto_grow(1, 5), 8, 100},
                   Case{"plain rows", FieldKind::Editor, LayoutMode::plain(4), 4, 20}}) {
        c.mode.update_auto_grow(c.wrap_rows);
        Style s = text_element_style(c.kind, c.mode, 20);
        EXPECT_EQ(s.min_height, px(c.min_height)) << c.name;
        EXPECT_EQ(s.flex_grow, 1.0f) << c.name;
    }
    EXPECT_EQ(text_element_style(FieldKind::SingleLine, LayoutMode::plain(), 20).height, px(20));
    EXPECT_FLOAT_EQ(clamp_auto_grow_vertical_scroll_offset(LayoutMode::auto_grow(1, 9), -50, 200, 300), 0);
    // 500 px of content in a view of 300 leave 200 to scroll, so -250 becomes -200. Content
    // shorter than the view gives 0, and other modes keep their offset untouched.
    EXPECT_FLOAT_EQ(clamp_auto_grow_vertical_scroll_offset(LayoutMode::auto_grow(1, 9), -250, 500, 300), -200);
    EXPECT_FLOAT_EQ(clamp_auto_grow_vertical_scroll_offset(LayoutMode::plain(), -250, 500, 300), -250);
}

TEST(RangePaths, WrappedRangeAndCollapsingLine) {
    FakeTextSystem ts;
    auto row = [&](std::string t) {
        TextRun r;
        r.len = t.size();
        return ts.shape_line(t, 16, {r});
    };
    // Filled in by hand with one line of three wrapped rows, four characters each. Offsets 0 to 12
    // are visible.
    LastLayout l;
    l.visible_lines = {0};
    l.line_starts = {0};
    l.line_height = 20;
    l.visible_end = 12;
    LineLayout line = LineLayout().lines({row("abcd"), row("efgh"), row("ijkl")});
    line.wrap_indent = 4;
    l.lines = std::make_shared<std::vector<LineLayout>>(std::vector<LineLayout>{line});
    auto path = layout_match_range({2, 9}, l, {0, 0});
    ASSERT_TRUE(path);
    std::vector<Pt> pts;
    for (const auto& c : path->commands)
        if (c.kind != PathCommand::Kind::close) pts.push_back(c.to);
    // Rows: [16, 36) x [0, 20); [4, 40) x [20, 40); [4, 12) x [40, 60) (wrap indent 4).
    ASSERT_GE(pts.size(), 9u);
    EXPECT_EQ(pts[0], (Pt{36, 0}));
    EXPECT_EQ(pts[3], (Pt{40, 20}));
    EXPECT_EQ(pts[7], (Pt{12, 60}));
    // Half of the line's 3 * 20 = 60 px is left while it collapses, so the path must end at 30.
    l.row_heights = {0.5f};
    auto cut = layout_match_range({2, 9}, l, {0, 0});
    ASSERT_TRUE(cut);
    float lowest = 0;
    for (const auto& c : cut->commands) lowest = std::max(lowest, c.to.y);
    EXPECT_FLOAT_EQ(lowest, 30);
    EXPECT_FALSE(layout_match_range({2, 2}, l, {0, 0}));
    // Nothing is drawn for an empty range, nor for one that runs past visible_end, here 12.
    EXPECT_FALSE(layout_match_range({2, 20}, l, {0, 0}));
}

TEST(TextElement, InlineCompletionGhostLinesPushTheFollowingLinesDown) {
    Harness<EditorMode> h("one\ntwo", editor(true, false));
    h.focus();
    h.place_caret(3);
    h.update([](auto& s, auto& cx) {
        // The first line continues the caret's row; the other two get rows of their own. So "two"
        // starts three rows below "one" instead of one.
        s.view.inline_completion = "abc\ndef\nghi";
        cx.notify();
    });
    h.draw();
    auto first = h.runs_with("abc"), def = h.runs_with("def"), one = h.runs_with("one"), two = h.runs_with("two");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(def.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_FLOAT_EQ(first[0]->origin.x, h.layout().gutter_width + 24 + 2);  // right after the caret
    EXPECT_FLOAT_EQ(def[0]->origin.y - one[0]->origin.y, 20);
    EXPECT_FLOAT_EQ(two[0]->origin.y - one[0]->origin.y, 60);
    // The number of the second line moves down with it.
    auto n2 = h.runs_with(" 2"), n1 = h.runs_with(" 1");
    ASSERT_EQ(n2.size(), 1u);
    EXPECT_FLOAT_EQ(n2[0]->origin.y - n1[0]->origin.y, 60);
}

TEST(TextElement, SmoothedCursorMovesAThirdOfTheWayPerFrameUntilSettled) {
    Harness<TextareaMode> h(lines_of(8));
    h.focus();
    h.update([](auto& s, auto&) { s.view.animations = true; });
    h.place_caret(0);
    h.draw();
    h.place_caret(2 * 5);  // 100 px down
    // One single frame: h.draw() would let the glide run to its end and hide the first step.
    h.window->refresh();
    h.window->draw();
    ASSERT_TRUE(h.view().smoothed_cursor);
    float start = 1.5f;
    // The first frame covers 35 of the 100 px.
    EXPECT_NEAR(h.view().smoothed_cursor->y - start, 35, 1e-3);
    EXPECT_TRUE(h.window->is_dirty());  // asks for the next frame
    h.t.run_until_parked();
    // Running until nothing is left plays the remaining frames, and the caret must end exactly on
    // its target row.
    EXPECT_NEAR(h.view().smoothed_cursor->y, start + 100, 1e-3);
}

// Blink and glide frames paint only the caret. Driven alongside a window that
// draws every frame whole, the editor shows the same scene frame by frame,
// and what changes between the caret's frames (typing, a scroll, the window
// going inactive) is drawn at once.
TEST(TextElement, CaretOnlyFramesShowWhatWholeFramesShow) {
    using H = Harness<EditorMode>;
    // A line takes ten bytes with its break, so the steps below write 10 * line + column for an
    // offset.
    H live(lines_of(40, "some text"), editor()), whole(lines_of(40, "some text"), editor());
    whole.window->set_live_frames(false);
    for (H* h : {&live, &whole}) {
        h->focus();
        h->update([](auto& s, auto&) { s.view.animations = true; });
        h->draw();
    }
    auto type = [](H& h, std::string_view text) {
        InputStateHandler<EditorMode>(h.t.app, *h.state).replace_text_in_range(std::nullopt, text);
    };
    struct Step {
        const char* name;
        std::function<void(H&)> act;
    };
    const Step steps[] = {
        {"a blink", [](H& h) { h.t.dispatcher->advance_clock(milliseconds(500)); }},
        {"the caret back", [](H& h) { h.t.dispatcher->advance_clock(milliseconds(500)); }},
        {"a glide", [](H& h) { h.place_caret(10 * 10 + 4); }},
        {"typing during a glide",
         [&](H& h) {
             h.place_caret(2 * 10);
             // Draws one frame so that the glide is under way when the typing arrives.
             h.window->draw();
             type(h, "ab");
         }},
        {"a blink during a glide",
         [](H& h) {
             h.place_caret(20 * 10);
             h.window->draw();
             h.t.dispatcher->advance_clock(milliseconds(900));
         }},
        {"scrolled",
         [](H& h) {
             h.update([](auto& s, auto& cx) {
                 s.view.pending_scroll = ScrollOffset{0, -60};
                 cx.notify();
             });
         }},
        {"blinks after the scroll", [](H& h) { h.t.dispatcher->advance_clock(milliseconds(1000)); }},
        {"an inactive window", [](H& h) { h.window->deactivate(); }},
        {"active again", [](H& h) { h.window->activate(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(live);
        step.act(whole);
        // The limit stops the test if the frames never settle; normally the loop ends with the
        // first round that draws nothing.
        for (int frame = 0; frame < 64; ++frame) {
            SCOPED_TRACE(frame);
            live.t.dispatcher->run_until_parked();
            whole.t.dispatcher->run_until_parked();
            const bool drew = live.window->run_until_settled(1) > 0;
            // Both windows must draw or rest in the same round; otherwise the scenes compared next
            // would belong to different moments.
            EXPECT_EQ(whole.window->run_until_settled(1) > 0, drew);
            ASSERT_EQ(live.scene().items(), whole.scene().items());
            EXPECT_EQ(live.view().smoothed_cursor, whole.view().smoothed_cursor);
            if (!drew) break;
        }
    }
    // Shows that the caret-only path was really taken. Without it, two windows that both draw
    // whole frames would pass the comparison too.
    EXPECT_GT(live.window->live_frame_count(), 10u);
    EXPECT_EQ(whole.window->live_frame_count(), 0u);
}

// A frame has the input's dependents render again only for what they read of
// it: its bounds, scroll size and line height, and the cursor's place while
// overlays are drawn at it. So a typed character costs one frame, and that
// frame already shows what a fresh one would.
TEST(TextElement, ATypedCharacterCostsOneFrameUnlessOverlaysFollowTheCursor) {
    for (bool overlays : {false, true}) {
        SCOPED_TRACE(overlays);
        Harness<EditorMode> h(lines_of(20, "some text"), editor());
        h.focus();
        h.update([&](auto& s, auto&) { s.view.overlays_shown = overlays; });
        h.place_caret(14);
        h.draw();
        const std::uint64_t before = h.window->frame_count();
        const int notified = h.notifies;
        InputStateHandler<EditorMode>(h.t.app, *h.state).replace_text_in_range(std::nullopt, "x");
        // Draws what was asked for and no more; h.draw() would force a frame and spoil the count.
        h.window->run_until_settled();
        EXPECT_EQ(h.window->frame_count() - before, overlays ? 2u : 1u);
        // The edit notifies once. With overlays at the cursor the frame adds a second
        // notification, which costs the second frame.
        EXPECT_EQ(h.notifies - notified, overlays ? 2 : 1);
        EXPECT_FLOAT_EQ(h.layout().cursor_bounds->left(), h.quads_of(caret).at(0)->bounds.left());
        const auto shown = h.scene().items();
        h.draw();
        EXPECT_EQ(h.scene().items(), shown);
    }
}

TEST(TextElement, CompositionIsUnderlinedAndTheCaretSitsAtItsEnd) {
    Harness<TextareaMode> h("ab");
    h.focus();
    h.place_caret(2);
    h.draw();
    InputStateHandler<TextareaMode> handler(h.t.app, *h.state);
    // The last argument selects the first character of the composition. The caret is nevertheless
    // expected at the end of "xyz", not at that selection.
    handler.replace_and_mark_text_in_range(std::nullopt, "xyz", platform::Utf16Range{0, 1});
    h.draw();
    auto lines = h.scene().all<UnderlinePrimitive>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0]->wavy);
    EXPECT_FLOAT_EQ(lines[0]->origin.x, 16);
    EXPECT_FLOAT_EQ(lines[0]->width, 24);
    EXPECT_TRUE(h.scene().all<PathPrimitive>().empty());  // the selected part of the composition is not drawn
    auto q = h.quads_of(caret);
    ASSERT_EQ(q.size(), 1u);
    // Two typed and three composed characters: 5 * 8 = 40.
    EXPECT_FLOAT_EQ(q[0]->bounds.origin.x, 40);
}

TEST(LastLayout, LineLookupTopsAndResolvedStyle) {
    LastLayout l;
    l.visible_lines = {2, 3, 7};
    l.visible_top = 40;
    l.line_height = 20;
    auto lines = std::make_shared<std::vector<LineLayout>>();
    FakeTextSystem ts;
    auto row = [&](std::string t) {
        TextRun r;
        r.len = t.size();
        return ts.shape_line(t, 16, {r});
    };
    lines->push_back(LineLayout().lines({row("a")}));
    lines->push_back(LineLayout().lines({row("b"), row("c")}));
    lines->push_back(LineLayout().lines({row("d")}));
    l.lines = lines;
    // Factors of the full height. There is none for the third line, which then counts as full.
    l.row_heights = {1.0f, 0.5f};
    EXPECT_TRUE(l.line(3));
    EXPECT_FALSE(l.line(4));
    EXPECT_FALSE(l.line(8));
    EXPECT_FLOAT_EQ(l.line_top(0), 40);
    // 40 at the top, 20 for the first line, then two rows at half height, 2 * 20 * 0.5 = 20, make
    // 80.
    EXPECT_FLOAT_EQ(l.line_top(2), 80);  // the half-height wrapped line adds one line
    // A position past the end gives the bottom of the last line, 80 + 20, and does not read beyond
    // the list.
    EXPECT_FLOAT_EQ(l.line_top(9), 100);

    base::Theme theme;
    InputEditorStyle style;
    style.muted_foreground = hsla(0.5f, 0.5f, 0.5f, 0);  // alpha 0: unset
    auto r = style.resolved(theme);
    const auto& c = theme.tokens.colors;
    EXPECT_EQ(r.foreground, c.foreground);
    EXPECT_EQ(r.muted_foreground, c.muted_foreground);
    EXPECT_EQ(r.background, c.popover);
    EXPECT_EQ(r.guide_color, c.border);
    // The theme's accent with its alpha replaced by 0.4, so that text under the selection stays
    // readable.
    EXPECT_EQ(r.selection_color, (Hsla{c.accent.h, c.accent.s, c.accent.l, 0.4f}));
    EXPECT_EQ(r.cursor_color, c.foreground);
}

}  // namespace
}  // namespace text_element_test
}  // namespace input
