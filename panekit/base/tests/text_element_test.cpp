#include "base/input/text_element.hpp"

#include <gtest/gtest.h>

#include "base/input/state.hpp"
#include "base/theme.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input {
namespace {

using namespace platform;
using Pt = platform::Point;
using std::chrono::milliseconds;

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
    float width = 400, height = 200;
    int notifies = 0;
    Subscription observer;

    explicit Harness(std::string_view text, LayoutMode mode = LayoutMode::plain(), float w = 400, float h = 200)
        : width(w), height(h) {
        window = t.open_window([this](Window&, App&) -> AnyElement {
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
            s.view.animations = false;
            return s;
        });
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
    void select(std::size_t start, std::size_t end) {
        update([&](State& s, auto& cx) { s.edit(cx, [&](InputCore& c) { c.set_selected_range({start, end}); }); });
    }
    // Moves the caret without the movement code's own scrolling.
    void place_caret(std::size_t offset) {
        update([&](State& s, auto& cx) {
            s.configure().selections.replace_all({Selection::cursor(1000 + offset, offset)});
            cx.notify();
        });
    }
    void focus() { window->focus(state->read(t.app).focus_handle); }
    void draw() {
        window->refresh();
        window->draw();
        t.run_until_parked();
    }
    TextViewState& view() { return const_cast<TextViewState&>(state->read(t.app).view); }
    const LastLayout& layout() { return *view().last_layout; }
    const Scene& scene() { return window->scene(); }
    std::vector<const Quad*> quads_of(Hsla color) {
        std::vector<const Quad*> out;
        for (auto* q : scene().template all<Quad>())
            if (q->background.solid() == color) out.push_back(q);
        return out;
    }
    std::vector<const GlyphRun*> runs_with(std::string_view text) {
        std::vector<const GlyphRun*> out;
        for (auto* g : scene().template all<GlyphRun>())
            if (g->text == text) out.push_back(g);
        return out;
    }
};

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
    area.update([](auto& s, auto&) { s.view.gutter_markers.push_back(GutterMarker{"icons/dot.svg", nullptr, 1, {}}); });
    area.draw();
    EXPECT_FLOAT_EQ(area.layout().gutter_width, 18);
}

TEST(TextElement, LineNumbersAreRightAlignedAndTheCursorLineIsInTheForeground) {
    Harness<EditorMode> h(lines_of(12), editor(true, false));
    h.select(2, 2);  // line 2
    h.draw();
    auto two = h.runs_with("  2");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0]->color, fg);
    auto one = h.runs_with("  1");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->color, muted);
    EXPECT_FLOAT_EQ(two[0]->origin.x, 0);
}

TEST(TextElement, WrappedLineShowsItsNumberOnceAndTheNextNumberBelowAllRows) {
    // Gutter 26 + 18, wrap width 200 - 44 - 10 = 146: 18 characters a row.
    Harness<EditorMode> h(std::string(50, 'a') + "\nb", editor(true, true), 200, 200);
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

    Bounds chevron = svgs[1]->bounds;
    h.window->simulate_click(chevron.center());
    h.t.run_until_parked();
    EXPECT_FALSE(h.view().map().fold_map().is_folded_at(5));
    EXPECT_EQ(h.layout().visible_lines.size(), 10u);
}

TEST(TextElement, IndentGuidesFollowIndentLevelsAndCarryOverEmptyLines) {
    LayoutMode m = editor(false, false);
    m.code_editor()->tab_size.tab_size = 4;
    Harness<EditorMode> h("a\n        b\n\n     c\nd", m);
    auto paths = h.scene().all<PathPrimitive>();
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_TRUE(paths[0]->stroke);
    std::vector<std::pair<float, float>> segments;  // (x, top y)
    for (const auto& c : paths[0]->commands)
        if (c.kind == PathCommand::Kind::move_to) segments.push_back({c.to.x, c.to.y});
    float g = 10, tab = 32;
    std::vector<std::pair<float, float>> want{{g, 20}, {g + tab, 20}, {g, 40}, {g + tab, 40}, {g, 60}, {g + tab, 60}};
    EXPECT_EQ(segments, want);
}

TEST(TextElement, SelectionPolygonCoversRowsAndShowsOnlyWhileFocused) {
    Harness<TextareaMode> h("abcd\nefgh\nij");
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
    std::vector<Pt> want{{32, 0}, {32, 20}, {8, 20}, {16, 20}, {16, 40}, {0, 40}, {0, 20}, {8, 20}, {8, 0}};
    EXPECT_EQ(pts, want);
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
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, -20);
    h.draw();
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, -20);
    h.update([](auto& s, auto&) { s.view.scroll_handle.set_offset({0, -100}); });
    h.place_caret(0);
    h.draw();  // above the view: straight to the top edge
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, 0);
}

TEST(TextElement, SelectAllNeverScrolls) {
    Harness<TextareaMode> h(lines_of(100));
    h.focus();
    h.update([](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.select_all(); }); });
    h.draw();
    EXPECT_FLOAT_EQ(h.view().scroll_handle.offset().y, 0);
}

TEST(TextElement, FocusModeFadesLinesOutsideTheCursorParagraph) {
    Harness<EditorMode> h("one\n\nthree\nfour\n\nsix", editor(false, false));
    h.update([](auto& s, auto&) { s.view.focus_mode = true; });
    h.select(12, 12);  // in "four"
    h.draw();
    auto alpha = [&](std::string_view t) {
        auto r = h.runs_with(t);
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
    EXPECT_EQ(h.layout().visible_end, 12u);
    InputStateHandler<InputMode> handler(h.t.app, *h.state);
    EXPECT_FALSE(handler.text_for_range({0, 4}, nullptr));
    // Geometry still answers in the text's own offsets: "ä" ends at bullet 2.
    auto b = handler.bounds_for_range({0, 2});
    ASSERT_TRUE(b);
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
        toggle_fold_at_line(s.view, 9, view_now(h.t.app));
    });
    h.t.advance_clock(milliseconds(75));  // t = 0.5: factor (1 - t)^2 = 0.25
    h.draw();
    ASSERT_FALSE(h.layout().row_heights.empty());
    auto k = h.layout().index_of(10);
    ASSERT_TRUE(k);
    EXPECT_NEAR(h.layout().row_height(*k), 0.25f, 1e-3);
    EXPECT_NEAR(h.layout().line_top(*k + 1) - h.layout().line_top(*k), 5, 1e-2);
    bool clipped = false;
    for (const auto& item : h.scene().items())
        if (auto* g = std::get_if<GlyphRun>(&item.primitive); g && g->text == "x" && item.mask &&
                                                                item.mask->size.height < 6)
            clipped = true;
    EXPECT_TRUE(clipped);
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
    h.draw();
    int before = h.notifies;
    h.draw();
    h.draw();
    EXPECT_EQ(h.notifies, before);
    h.select(5, 5);  // one cursor move: one more notify from the frame
    int moved = h.notifies;
    h.draw();
    EXPECT_EQ(h.notifies, moved + 1);
}

TEST(TextElement, VerticalMovementSkipsFoldedLinesAndCountsWrappedRows) {
    Harness<EditorMode> h(lines_of(6, "ab"), editor(false, true));
    h.update([](auto& s, auto& cx) {
        s.view.map().set_fold_candidates({{1, 4}});
        s.view.map().set_folded(1, true);
        cx.notify();
    });
    h.draw();
    h.select(1 * 3, 1 * 3);  // line 1, the fold's first line
    h.update([](auto& s, auto& cx) { s.edit(cx, [](InputCore& c) { c.move_vertical(1, true); }); });
    EXPECT_EQ(h.state->read(h.t.app).core().text.offset_to_line(h.state->read(h.t.app).core().cursor()), 4u);
}

TEST(TextElement, InputMethodGeometryComesFromTheLastLayout) {
    Harness<TextareaMode> h("abc\ndefg");
    InputStateHandler<TextareaMode> handler(h.t.app, *h.state);
    auto b = handler.bounds_for_range({5, 7});
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, (Bounds{{8, 20}, {16, 20}}));
    EXPECT_EQ(handler.character_index_for_point({17, 25}), 6u);
    EXPECT_EQ(handler.character_index_for_point({2, 5}), 0u);
    EXPECT_FALSE(handler.character_index_for_point({2, 500}));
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
    l.row_heights = {1.0f, 0.5f};
    EXPECT_TRUE(l.line(3));
    EXPECT_FALSE(l.line(4));
    EXPECT_FALSE(l.line(8));
    EXPECT_FLOAT_EQ(l.line_top(0), 40);
    EXPECT_FLOAT_EQ(l.line_top(2), 80);  // the half-height wrapped line adds one line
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
    EXPECT_EQ(r.selection_color, (Hsla{c.accent.h, c.accent.s, c.accent.l, 0.4f}));
    EXPECT_EQ(r.cursor_color, c.foreground);
}

}  // namespace
}  // namespace input
