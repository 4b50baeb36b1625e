// The column view on the headless backend: the table built from a small Org
// text, which cells edit, the keys of an edit and what the panel draws.
#include "column_view/column_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "column_view/column_view_pane.hpp"
#include "component/init.hpp"
#include "component/theme/theme.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"
#include "platform/window.hpp"

namespace column_view_test {

namespace {

using quorvel::ColumnView;

// A parent with two children whose efforts add up, and a top heading after them.
constexpr std::string_view outline =
    "#+COLUMNS: %25ITEM %TODO %PRIORITY %CATEGORY %Effort{:}\n"
    "* TODO [#A] Plan\n"
    "** Write\n:PROPERTIES:\n:Effort: 0:30\n:END:\n"
    "*** Draft\n"
    "** Check\n:PROPERTIES:\n:Effort: 1:00\n:END:\n"
    "* Later\n";

struct Committed {
    std::size_t offset;
    std::string property, value;
};

class ColumnViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        component::init(t.app);
        pane = quorvel::ColumnViewPane::create(t.app);
        window = t.open_window([this](platform::Window& w, platform::App& app) { return pane->render(w, app); },
                               platform::WindowOptions{.size = {800, 500}});
        pane->set_on_property_change([this](std::size_t offset, const std::string& property, const std::string& value,
                                            platform::Window&, platform::App&) {
            committed.push_back({offset, property, value});
        });
    }
    void refresh(std::string_view text, std::size_t cursor = 0) {
        pane->refresh(std::string(text), cursor, t.app);
        draw();
    }
    void draw() {
        t.run_until_parked();
        window->draw();
        t.run_until_parked();
    }
    template <class F>
    auto with(F f) {
        return pane->view().update(t.app, [&](ColumnView& v, ColumnView::Cx& cx) { return f(v, cx); });
    }
    const ColumnView& v() { return pane->view().read(t.app); }
    bool drawn(const std::string& text) {
        for (const auto* run : window->scene().all<platform::GlyphRun>())
            if (run->text == text) return true;
        return false;
    }
    bool key(platform::Keystroke k) {
        bool taken = with([&](ColumnView& view, ColumnView::Cx& cx) { return view.handle_key_down(k, *window, cx); });
        t.run_until_parked();
        return taken;
    }

    platform::TestApp t;
    std::shared_ptr<quorvel::ColumnViewPane> pane;
    std::unique_ptr<platform::Window> window;
    std::vector<Committed> committed;
};

TEST_F(ColumnViewTest, RefreshBuildsTheWholeBuffer) {
    // The cursor in a child heading still gives every heading of the buffer.
    refresh(outline, std::string_view(outline).find("*** Draft"));
    ASSERT_EQ(v().columns.size(), 5u);
    ASSERT_EQ(v().rows.size(), 5u);
    EXPECT_TRUE(drawn("Column View (Buffer) \u2014 5 headings, 5 columns"));
    EXPECT_TRUE(drawn("Effort*"));
    EXPECT_TRUE(drawn("TODO"));
    // The parent row carries its children's sum.
    EXPECT_EQ(v().rows[0].values[4], "1:30");
    EXPECT_TRUE(drawn("1:30"));
    // ITEM indented by level: two blanks per level beyond the first.
    for (auto [row, text] : std::vector<std::pair<std::size_t, std::string>>{
             {0, "Plan"}, {1, "  Write"}, {2, "    Draft"}, {4, "Later"}}) {
        EXPECT_EQ(quorvel::column_cell_text(v().columns[0], v().rows[row], 0), text);
        EXPECT_TRUE(drawn(text)) << text;
    }
    // 8 px per width unit, 96 px without one.
    EXPECT_EQ(window->bounds_of("cv-0-0")->size.width, 200);
    EXPECT_EQ(window->bounds_of("cv-3-4")->size.width, 96);
    // The second and fourth rows are tinted, the first and third are not.
    auto tinted = [&](std::size_t row) {
        const platform::Bounds cell = *window->bounds_of("cv-" + std::to_string(row) + "-1");
        for (const auto* q : window->scene().all<platform::Quad>())
            if (q->background.solid() == platform::hsla(0, 0, 0.5f, 0.03f) && q->bounds.origin.y == cell.origin.y)
                return true;
        return false;
    };
    EXPECT_FALSE(tinted(0));
    EXPECT_TRUE(tinted(1));
    EXPECT_FALSE(tinted(2));
    EXPECT_TRUE(tinted(3));
}

TEST_F(ColumnViewTest, EmptyStatesAndRefreshEndingAnEdit) {
    refresh("");
    EXPECT_TRUE(drawn("No headings found for column view"));
    refresh("Just text, no heading\n", 5);
    EXPECT_TRUE(drawn("No headings found for column view"));
    refresh("* One\n:PROPERTIES:\n:Effort: 1\n:END:\n", 99);  // a cursor past the end is clamped
    EXPECT_FALSE(drawn("No headings found for column view"));
    ASSERT_EQ(v().rows.size(), 1u);
    with([](ColumnView& view, ColumnView::Cx& cx) { view.start_editing(0, 0, cx); });  // ITEM: read-only
    EXPECT_FALSE(v().editing);
    // Without a format line the default columns hold no Effort; a COLUMNS property does.
    refresh("* One\n:PROPERTIES:\n:COLUMNS: %ITEM %Effort\n:Effort: 1\n:END:\n", 2);
    with([](ColumnView& view, ColumnView::Cx& cx) { view.start_editing(0, 1, cx); });
    EXPECT_TRUE(v().editing);
    refresh("* One\n", 0);
    EXPECT_FALSE(v().editing);
    EXPECT_EQ(v().edit_buffer, "");
}

TEST_F(ColumnViewTest, ReadOnlyColumnsDoNotEdit) {
    struct Case {
        std::string property;
        bool edits;
    };
    for (const Case& c : std::vector<Case>{{"TODO", false}, {"PRIORITY", false}, {"category", false},
                                           {"ITEM", false}, {"Scheduled", false}, {"EFFORT", true}, {"Owner", true}}) {
        EXPECT_EQ(quorvel::is_read_only_column(c.property), !c.edits) << c.property;
    }
    refresh(outline);
    // A click on the TODO cell is ignored; one on the Effort cell edits it and takes the focus.
    window->simulate_click(window->bounds_of("cv-0-1")->center());
    draw();
    EXPECT_FALSE(v().editing);
    window->simulate_click(window->bounds_of("cv-1-4")->center());
    draw();
    ASSERT_TRUE(v().editing);
    EXPECT_EQ(*v().editing, (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_EQ(v().edit_buffer, "0:30");
    EXPECT_TRUE(v().focus_handle.is_focused(*window));
    // The old value shows selected, with a caret after it: the first typed
    // character replaces it.
    auto selected = [&] {
        const auto text = window->bounds_of("column-view-edit-text");
        for (const auto* q : window->scene().all<platform::Quad>())
            if (text && q->bounds == *text && q->background.solid() == component::Theme::global(t.app).colors.selection_background)
                return true;
        return false;
    };
    EXPECT_TRUE(selected());
    ASSERT_TRUE(window->bounds_of("column-view-caret"));
    EXPECT_GE(window->bounds_of("column-view-caret")->origin.x,
              window->bounds_of("column-view-edit-text")->origin.x + window->bounds_of("column-view-edit-text")->size.width - 0.5f);
    window->simulate_keystrokes("4 5");
    draw();
    EXPECT_TRUE(drawn("45"));
    EXPECT_FALSE(selected());
    window->simulate_keystrokes("backspace 6");
    draw();
    EXPECT_TRUE(drawn("46"));
    // The edited cell shows the edit buffer on its tint.
    bool tint = false;
    const platform::Bounds cell = *window->bounds_of("cv-1-4");
    for (const auto* q : window->scene().all<platform::Quad>())
        tint = tint || (q->bounds == cell && q->background.solid() == platform::hsla(0.1388889f, 0.8f, 0.5f, 0.15f));
    EXPECT_TRUE(tint);
    // Another cell takes the edit over and drops the unsaved text.
    window->simulate_click(window->bounds_of("cv-3-4")->center());
    draw();
    EXPECT_EQ(v().edit_buffer, "1:00");
    EXPECT_EQ(v().rows[1].values[4], "0:30");
    window->simulate_keystrokes("enter");
    draw();
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0].offset, std::string_view(outline).find("** Check"));
    EXPECT_EQ(committed[0].property, "Effort");
    EXPECT_EQ(committed[0].value, "1:00");
}

TEST_F(ColumnViewTest, KeysOfAnEdit) {
    auto ks = [](std::string key, platform::Modifiers m = {}, std::optional<std::string> typed = std::nullopt) {
        return platform::Keystroke{m, std::move(key), std::move(typed)};
    };
    const platform::Modifiers shift{.shift = true}, ctrl{.control = true}, super{.platform = true};
    struct Case {
        std::string name, start;
        std::vector<platform::Keystroke> keys;
        std::string buffer;                   // while still editing
        std::optional<std::string> committed;  // after the last key, when it ended the edit with Enter
        bool cancelled = false;
        bool selected = false;  // the start value still whole, as a click leaves it
    };
    const std::vector<Case> cases{
        {"typing replaces a selected value", "1:00", {ks("2", {}, "2"), ks("3", {}, "3")}, "23", {}, false, true},
        {"space replaces a selected value", "1:00", {ks("space", {}, " ")}, " ", {}, false, true},
        {"backspace clears a selected value", "1:00", {ks("backspace"), ks("backspace")}, "", {}, false, true},
        {"an arrow keeps a selected value and types after it", "1:00", {ks("end"), ks("5", {}, "5")}, "1:005", {}, false, true},
        {"enter commits a selected value as it is", "1:00", {ks("enter")}, "", "1:00", false, true},
        {"a chord leaves a selected value alone", "1:00", {ks("a", ctrl, "a"), ks("x", {}, "x")}, "x", {}, false, true},
        {"enter trims", " 42 ", {ks("enter")}, "", "42"},
        {"enter unchanged", "42", {ks("enter")}, "", "42"},
        {"escape", "42", {ks("5", {}, "5"), ks("escape")}, "", std::nullopt, true},
        {"backspace on a two-byte character", "xé", {ks("backspace")}, "x"},
        {"backspace on empty", "", {ks("backspace")}, ""},
        {"space", "a", {ks("space", {}, " ")}, "a "},
        {"shift-a types a capital", "", {ks("a", shift, "A")}, "A"},
        {"shift-1 types its symbol", "", {ks("1", shift, "!")}, "!"},
        {"ctrl-a adds nothing", "x", {ks("a", ctrl, "a")}, "x"},
        {"ctrl-space adds nothing", "x", {ks("space", ctrl)}, "x"},
        {"an accented letter adds nothing", "x", {ks("é", {}, "é")}, "x"},
        {"a key that types nothing", "x", {ks("left")}, "x"},
    };
    const std::string text = "* Task\n:PROPERTIES:\n:COLUMNS: %ITEM %Effort\n:Effort: 1\n:END:\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refresh(text);
        committed.clear();
        with([&](ColumnView& view, ColumnView::Cx& cx) {
            view.start_editing(0, 1, cx);
            view.edit_buffer = c.start;
            view.edit_selected = c.selected;
        });
        for (const platform::Keystroke& k : c.keys) {
            // A command chord is left to the key bindings.
            EXPECT_EQ(key(k), !k.modifiers.is_command()) << k.to_string();
        }
        if (c.committed) {
            EXPECT_FALSE(v().editing);
            ASSERT_EQ(committed.size(), 1u);
            EXPECT_EQ(committed[0].offset, 0u);
            EXPECT_EQ(committed[0].property, "Effort");
            EXPECT_EQ(committed[0].value, *c.committed);
            EXPECT_EQ(v().rows[0].values[1], *c.committed);
        } else if (c.cancelled) {
            EXPECT_FALSE(v().editing);
            EXPECT_TRUE(committed.empty());
            EXPECT_EQ(v().rows[0].values[1], "1");
        } else {
            EXPECT_TRUE(v().editing);
            EXPECT_EQ(v().edit_buffer, c.buffer);
        }
        EXPECT_EQ(v().edit_buffer, c.buffer);
    }
    // Without an edit every key passes by, and Super-s is never taken.
    refresh(text);
    EXPECT_FALSE(key(ks("enter")));
    with([&](ColumnView& view, ColumnView::Cx& cx) { view.start_editing(0, 1, cx); });
    EXPECT_FALSE(key(ks("s", super, "s")));
}

// A table that followed the note while a cell is typed into keeps the edit
// when it still has that cell; a refresh, or a table without it, ends it.
TEST_F(ColumnViewTest, ATableFollowingTheNoteKeepsTheEdit) {
    struct Case {
        const char* what;
        std::string text;
        bool keep_edit;
        bool kept;
    };
    const std::string more_prose = std::string(outline).insert(std::string_view(outline).find("** Check"), "prose\n");
    const std::string one_less = std::string(outline).erase(std::string_view(outline).find("*** Draft"), 10);
    for (const Case& c : std::vector<Case>{{"the same headings", more_prose, true, true},
                                           {"a heading fewer", one_less, true, false},
                                           {"a refresh", more_prose, false, false}}) {
        SCOPED_TRACE(c.what);
        refresh(outline);
        with([](ColumnView& view, ColumnView::Cx& cx) { view.start_editing(3, 4, cx); });
        key(platform::Keystroke{{}, "9", "9"});
        with([&](ColumnView& view, ColumnView::Cx& cx) {
            view.set_table(quorvel::build_column_view_table(c.text, 0, true), cx, c.keep_edit);
        });
        draw();
        EXPECT_EQ(v().editing.has_value(), c.kept);
        EXPECT_EQ(v().edit_buffer, c.kept ? "9" : "");
        if (c.kept) EXPECT_EQ(v().rows[3].offset, c.text.find("** Check"));
    }
}

TEST_F(ColumnViewTest, EnterWithoutCallbackStoresInTheTableOnly) {
    auto bare = quorvel::ColumnViewPane::create(t.app);
    bare->refresh("* A\n:PROPERTIES:\n:COLUMNS: %ITEM %Owner\n:END:\n", 0, t.app);
    bare->view().update(t.app, [&](ColumnView& view, ColumnView::Cx& cx) {
        view.start_editing(0, 1, cx);
        view.edit_buffer = "me";
        view.handle_key_down(platform::Keystroke{{}, "enter", std::nullopt}, *window, cx);
    });
    t.run_until_parked();
    EXPECT_EQ(bare->rows()[0].values[1], "me");
    EXPECT_TRUE(committed.empty());
}

// Once an edit ends, or after a click on a cell that does not edit, the panel
// no longer holds the keys: its focus leaves the tree, and the main view then
// gives them back to the editor.
TEST_F(ColumnViewTest, TheKeysLeaveThePanelWhenNoCellIsEdited) {
    int left = 0;
    auto listening = window->on_focus_left_tree([&](platform::Window&, platform::App&) { ++left; });
    refresh(outline);
    window->simulate_click(window->bounds_of("cv-0-1")->center());  // TODO: not edited here
    draw();
    EXPECT_FALSE(v().focus_handle.is_focused(*window));
    for (const char* end : {"enter", "escape"}) {
        window->simulate_click(window->bounds_of("cv-1-4")->center());
        draw();
        ASSERT_TRUE(v().focus_handle.is_focused(*window)) << end;
        const int before = left;
        window->simulate_keystrokes(end);
        draw();
        draw();
        EXPECT_EQ(left, before + 1) << end;
    }
}

// Typing in prose changes no cell, so the table only moves its offsets;
// any change to a line a column may read builds it again.
TEST(ColumnViewEdits, EditsOutsideTheColumns) {
    const std::string before = "#+COLUMNS: %ITEM %Effort\n* A\n:PROPERTIES:\n:Effort: 1\n:END:\nSome prose.\n- item\n* B\n";
    using quorvel::EditOutsideColumns;
    struct Case {
        const char* what;
        std::string after;
        std::optional<EditOutsideColumns> edit;
    };
    const std::size_t prose = before.find("prose");
    const std::size_t b = before.find("* B");
    auto with = [&](std::size_t at, std::size_t erase, const std::string& insert) {
        std::string s = before;
        return s.replace(at, erase, insert);
    };
    const std::vector<Case> cases{
        {"a letter typed in prose", with(prose, 0, "x"), EditOutsideColumns{prose, 1}},
        {"a word deleted from prose", with(prose, 6, ""), EditOutsideColumns{prose + 6, -6}},
        {"a new line in a list", with(b - 1, 0, "\n- two"), EditOutsideColumns{b, 6}},
        {"a line break before a heading", with(b - 1, 0, "\n"), EditOutsideColumns{b, 1}},
        {"unchanged", before, EditOutsideColumns{before.size(), 0}},
        {"a heading's title", with(before.find("* A") + 2, 0, "x"), std::nullopt},
        {"a star that makes a heading", with(prose - 5, 0, "* "), std::nullopt},
        {"a property value", with(before.find(": 1") + 2, 1, "2"), std::nullopt},
        {"a keyword line", with(12, 0, " %TODO"), std::nullopt},
        {"a property line typed in prose", with(prose, 0, "\n:Effort: 3"), std::nullopt},
        {"prose joined to the heading below", with(b - 1, 1, ""), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::edit_outside_columns(before, c.after), c.edit) << c.what;
}

// A header wider than its format's width widens its column, by 40 px at
// most, so it shows whole and the cells below it line up with it.
TEST_F(ColumnViewTest, HeadersShowWhole) {
    refresh("#+COLUMNS: %2ITEM %8PRIORITY %1Effort(An effort estimate in hours)\n* A\n");
    const float rem = window->rem_size();
    struct Case {
        std::size_t column;
        std::string header;
        float least;
        bool capped;
    };
    for (const Case& c : std::vector<Case>{{0, "ITEM", 16, false}, {1, "PRIORITY", 64, false},
                                           {2, "An effort estimate in hours", 8, true}}) {
        SCOPED_TRACE(c.header);
        const platform::Bounds cell = *window->bounds_of("cv-0-" + std::to_string(c.column));
        if (c.capped) {
            EXPECT_EQ(cell.size.width, c.least + 40);
            continue;
        }
        EXPECT_GT(cell.size.width, c.least);
        EXPECT_LE(cell.size.width, c.least + 40);
        bool whole = false;
        for (const auto* run : window->scene().all<platform::GlyphRun>())
            if (run->text == c.header && !run->glyphs.empty())
                whole = run->origin.x >= cell.origin.x &&
                        run->origin.x + run->glyphs.back().x + run->glyphs.back().advance <=
                            cell.origin.x + cell.size.width - 0.5f * rem;
        EXPECT_TRUE(whole);
    }
    EXPECT_EQ(quorvel::fitted_column_width(properties::ColumnDef{.width = 10, .property = "X"}, 20, 16), 80);
}

// A thousand headings: the frame builds only the rows in view, and the list scrolls to the last one.
TEST_F(ColumnViewTest, LongBufferDrawsTheRowsInView) {
    std::string text = "#+COLUMNS: %ITEM %Effort\n";
    for (int i = 0; i < 1000; ++i) text += "* Heading " + std::to_string(i) + "\n";
    refresh(text);
    EXPECT_TRUE(drawn("Heading 0"));
    EXPECT_FALSE(drawn("Heading 999"));
    EXPECT_FALSE(window->bounds_of("cv-999-0"));
    EXPECT_LE(window->bounds_of("column-view")->size.height, 300);
    // The rows' scrollbar is there before any scrolling: a thumb at the top of its track.
    auto thumb_at = [&](bool bottom) {
        const auto panel = *window->bounds_of("column-view");
        const auto header = *window->bounds_of("column-view-header");
        for (const auto* q : window->scene().all<platform::Quad>()) {
            const auto& b = q->bounds;
            if (b.size.width <= 0 || b.size.width > 12 || b.size.height < 8 || b.size.height >= panel.size.height / 2)
                continue;
            if (std::abs(header.origin.x + header.size.width - (b.origin.x + b.size.width)) >= 6) continue;
            const bool at_bottom = panel.origin.y + panel.size.height - (b.origin.y + b.size.height) < 12;
            const bool at_top = b.origin.y - (header.origin.y + header.size.height) < 12;
            if (bottom ? at_bottom : at_top) return true;
        }
        return false;
    };
    EXPECT_TRUE(thumb_at(false));
    window->simulate_scroll(window->bounds_of("cv-2-0")->center(), platform::ScrollDelta{{0, -100000}});
    draw();
    EXPECT_TRUE(drawn("Heading 999"));
    // The thumb at the rows' right edge, now at the bottom of its track.
    EXPECT_TRUE(thumb_at(true));
}

}  // namespace

}  // namespace column_view_test
