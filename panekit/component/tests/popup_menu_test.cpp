/*
 * Exercises popup menus from building to dismissal: selection by key and pointer, confirming a
 * row, separators, icons and key hints, submenus and scrolling. A builder function fills an empty
 * menu, the fixture opens it in a window, and keys or mouse events follow. Results are read from
 * the menu entity, the drawn scene or the bounds of elements. A row is known by its index among
 * all items, labels and separators included. Checks that depend on layout need a settled frame
 * first, because they work from the bounds of what was drawn.
 */
#include "menu_fixture.hpp"
#include "component/menu/popup_menu.hpp"
#include "component/theme/theme.hpp"
#include "base/key_table.hpp"
#include "platform/scene.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace popup_menu_test {

using component::PopupMenu;
using component::PopupMenuItem;
using component_test::MenuFixture;

namespace {

using Rows = std::function<PopupMenu(PopupMenu)>;

// Adapts a function that needs just the menu to the full builder signature. `f` is captured by
// value because the returned builder outlives this call's parameter.
PopupMenu::Builder rows(Rows f) {
    return [f](PopupMenu m, platform::Window&, PopupMenu::Context&) { return f(std::move(m)); };
}

// A label, A, a disabled B and C.
PopupMenu mixed(PopupMenu m) {
    // The tests use these rows by index: 0 Heading, 1 A, 2 B (disabled), 3 C.
    return std::move(m)
        .label("Heading")
        .item(PopupMenuItem::Item("A"))
        .item(PopupMenuItem::Item("B").with_disabled(true))
        .item(PopupMenuItem::Item("C"));
}

// Valid for rows that are drawn at the moment; value() throws for one that has no bounds, such as
// a trailing separator.
platform::Bounds row_bounds(MenuFixture& f, std::size_t i) { return f.window().bounds_of(platform::ElementId(i)).value(); }

platform::Point centre(platform::Bounds b) { return {b.left() + b.size.width / 2, b.top() + b.size.height / 2}; }

// Whether a quad filled with the accent colour covers `b`.
bool highlighted(MenuFixture& f, platform::Bounds b) {
    // The quad must match the row's bounds exactly, so an accent-coloured quad of another size or
    // on another row does not count.
    const auto accent = component::Theme::global(f.app()).tokens.accent_background.background;
    for (const auto* q : f.window().scene().all<platform::Quad>())
        if (q->background == accent && q->bounds == b) return true;
    return false;
}

std::vector<std::string> texts(MenuFixture& f) {
    std::vector<std::string> out;
    for (const auto* run : f.window().scene().all<platform::GlyphRun>()) out.push_back(run->text);
    return out;
}

// Compares whole glyph runs, so `text` must be the full text of one run and not a part of it.
bool shows(MenuFixture& f, const std::string& text) {
    for (const auto& t : texts(f))
        if (t == text) return true;
    return false;
}

}  // namespace

TEST(PopupMenuKeys, SelectionFollowsTheSelectableRows) {
    using Step = std::pair<const char*, std::optional<std::size_t>>;
    struct Case {
        const char* name;
        Rows rows;
        // Steps build on each other: each one gives a key and the selection expected after it,
        // starting from no selection.
        std::vector<Step> steps;
    };
    // With no row to choose from, the first key still selects index 0 and later keys leave it
    // there.
    const Rows only_labels = [](PopupMenu m) { return std::move(m).label("One").separator().label("Two"); };
    const Rows none = [](PopupMenu m) { return m; };
    // In the mixed menu Down goes none, 0, 1, past the disabled 2 to 3, and back to 0, so it does
    // land on the heading. Up from 1 passes over the heading and wraps to 3.
    const Case cases[] = {
        {"down from none takes row 0, skips B, wraps to 0", mixed, {{"down", 0}, {"down", 1}, {"down", 3}, {"down", 0}}},
        {"up from none takes the last, wraps past the label", mixed, {{"up", 3}, {"up", 1}, {"up", 3}}},
        {"only labels and separators", only_labels, {{"up", 0}, {"enter", 0}, {"down", 0}}},
        {"no rows at all", none, {{"up", std::nullopt}, {"down", std::nullopt}, {"enter", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        f.open(rows(c.rows));
        for (const auto& [key, expected] : c.steps) {
            SCOPED_TRACE(key);
            f.keys(key);
            EXPECT_EQ(f.menu().selected_index, expected);
        }
        // Enter is among the steps for the menus without a selectable row, and it must not close
        // them.
        EXPECT_EQ(f.dismissed, 0);
    }
}

TEST(PopupMenuKeys, HoveredDisabledItemIsSelectedWithoutHighlightAndEnterKeepsTheMenu) {
    MenuFixture f;
    f.open(rows(mixed));
    // Row 2 is the disabled B. The pointer can select it, unlike the arrow keys, but it gets no
    // accent and Enter does nothing on it.
    const platform::Bounds b = row_bounds(f, 2);
    f.window().simulate_mouse_move(centre(b));
    f.settle();
    EXPECT_EQ(f.menu().selected_index, std::size_t{2});
    EXPECT_FALSE(highlighted(f, b));
    f.keys("enter");
    EXPECT_EQ(f.dismissed, 0);
    EXPECT_EQ(f.menu().selected_index, std::size_t{2});

    // An enabled row under the pointer is highlighted; leaving it clears the selection.
    const platform::Bounds a = row_bounds(f, 1);
    f.window().simulate_mouse_move(centre(a));
    f.settle();
    EXPECT_EQ(f.menu().selected_index, std::size_t{1});
    EXPECT_TRUE(highlighted(f, a));
    // A point far from the menu, so that the pointer leaves the rows altogether.
    f.window().simulate_mouse_move({790, 590});
    f.settle();
    EXPECT_EQ(f.menu().selected_index, std::nullopt);
}

// Confirming a row by key or by click must run its handler or dispatch its action, then dismiss
// the menu once and clear the selection. A row with neither does the last two as well.
TEST(PopupMenuConfirm, RunsTheHandlerOrDispatchesThenDismisses) {
    enum class Kind { Handler, Action, Neither };
    struct Case {
        const char* name;
        Kind kind;
        bool with_action_context;
        bool with_previous_focus;
        bool by_click;
        int handler_calls, pastes;
        bool target_focused;
    };
    // The action rows differ in where the action goes. With an action context the target receives
    // the paste and the focus. With a previous focus alone, the target gets the focus back but its
    // paste count stays 0.
    const Case cases[] = {
        {"handler, chosen with the keys", Kind::Handler, false, true, false, 1, 0, true},
        {"handler, clicked", Kind::Handler, false, true, true, 1, 0, true},
        {"action in the action context", Kind::Action, true, false, false, 0, 1, true},
        {"action without context: focus goes back", Kind::Action, false, true, false, 0, 0, true},
        {"neither still dismisses", Kind::Neither, false, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        int calls = 0;
        bool default_event = false;
        platform::FocusHandle target = f.s->target;
        f.open([&](PopupMenu m, platform::Window&, PopupMenu::Context&) {
            PopupMenuItem row = PopupMenuItem::Item("Go");
            if (c.kind == Kind::Handler)
                row = std::move(row).on_click([&](const platform::ClickEvent& e, platform::Window&, platform::App&) {
                    ++calls;
                    // Both positions are the origin even when the row was clicked, so a handler
                    // cannot learn from the event where the pointer was.
                    default_event = e.down.position == platform::Point{} && e.up.position == platform::Point{};
                });
            if (c.kind == Kind::Action) row = std::move(row).with_action(std::make_unique<input::Paste>());
            m = std::move(m).item(std::move(row));
            if (c.with_action_context) m = std::move(m).with_action_context(target);
            if (c.with_previous_focus) m.previous_focus = target;
            return m;
        });
        // Both branches confirm row 0, which is the menu's single row: a click hits its centre,
        // while Down selects it from nothing and Enter confirms it.
        if (c.by_click) {
            f.window().simulate_click(centre(row_bounds(f, 0)));
        } else {
            f.keys("down");
            f.keys("enter");
        }
        f.settle();
        EXPECT_EQ(calls, c.handler_calls);
        if (c.handler_calls) {
            EXPECT_TRUE(default_event);
        }
        EXPECT_EQ(f.s->pastes, c.pastes);
        EXPECT_EQ(f.dismissed, 1);
        EXPECT_EQ(f.menu().selected_index, std::nullopt);
        // In the action context case no previous focus was set, so the target's focus there comes
        // from the action context.
        EXPECT_EQ(target.is_focused(f.window()), c.target_focused);
    }
}

// Leading and doubled separators are refused while building, so label, separator, separator, label
// makes 3 items. A trailing separator is kept as an item and left out when drawing: 2 items, 1
// drawn.
TEST(PopupMenuBuild, SeparatorsAreNeverFirstNorDoubledAndALastOneIsNotDrawn) {
    struct Case {
        const char* name;
        Rows rows;
        std::size_t items;
        std::size_t drawn;
    };
    const Case cases[] = {
        {"on an empty menu", [](PopupMenu m) { return std::move(m).separator(); }, 0, 0},
        {"after a separator", [](PopupMenu m) { return std::move(m).label("A").separator().separator().label("B"); }, 3, 3},
        {"last", [](PopupMenu m) { return std::move(m).label("A").separator(); }, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        f.open(rows(c.rows));
        EXPECT_EQ(f.menu().items.size(), c.items);
        std::size_t drawn = 0;
        // Counts the indices that have bounds in the current frame, which is how an item that
        // exists but is not drawn shows up.
        for (std::size_t i = 0; i < c.items; ++i)
            if (f.window().bounds_of(platform::ElementId(i))) ++drawn;
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(PopupMenuDraw, IconColumnAndCheckMarks) {
    struct Case {
        const char* name;
        bool with_icon;
        bool check_right;
        bool folder_shown, check_shown, check_after_label;
        bool b_label_aligned_with_a;
    };
    // On the left, check and icon compete for one column and the icon wins. On the right, the
    // check follows the label, so both can be shown. Beta has neither and still lines up with
    // Alpha, because the column is reserved for the menu's rows alike.
    const Case cases[] = {
        {"checked with icon: the icon, no check", true, false, true, false, false, true},
        {"checked with icon, check right: both, check after the label", true, true, true, true, true, true},
        {"checked: the check in the column", false, false, false, true, false, true},
        {"checked, check right: no column, check after the label", false, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        f.open(rows([&](PopupMenu m) {
            PopupMenuItem a = PopupMenuItem::Item("Alpha").with_checked(true);
            if (c.with_icon) a = std::move(a).with_icon(component::IconName::Folder);
            return std::move(m).with_check_right(c.check_right).item(std::move(a)).item(PopupMenuItem::Item("Beta"));
        }));
        // These stay empty when no such image is drawn, so one scan of the scene gives both
        // presence and position.
        std::optional<platform::Bounds> folder, check;
        for (const auto* svg : f.window().scene().all<platform::SvgPrimitive>()) {
            if (svg->path == "icons/folder.svg") folder = svg->bounds;
            if (svg->path == "icons/check.svg") check = svg->bounds;
        }
        EXPECT_EQ(folder.has_value(), c.folder_shown);
        EXPECT_EQ(check.has_value(), c.check_shown);
        std::optional<float> alpha_x, beta_x;
        for (const auto* run : f.window().scene().all<platform::GlyphRun>()) {
            if (run->text == "Alpha") alpha_x = run->origin.x;
            if (run->text == "Beta") beta_x = run->origin.x;
        }
        // Fatal, because both positions are dereferenced below.
        ASSERT_TRUE(alpha_x && beta_x);
        if (check) {
            EXPECT_EQ(check->left() > *alpha_x, c.check_after_label);
        }
        EXPECT_EQ(*alpha_x == *beta_x, c.b_label_aligned_with_a);
        if (!c.with_icon && c.check_right) {
            // No column: the label starts at the row's padding.
            EXPECT_LT(*alpha_x - row_bounds(f, 0).left(), 10.0f);
        }
    }
}

TEST(PopupMenuDraw, KeyHintsFollowTheActionContextThenThePreviousFocus) {
    struct Case {
        const char* name;
        bool action_context, previous_focus;
        const char* hint;
    };
    const Case cases[] = {
        {"in the action context", true, false, "Ctrl+P"},
        {"along the previous focus", false, true, "Ctrl+P"},
        {"with neither: the latest binding anywhere", false, false, "Alt+V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        const input::Paste paste;
        // Two keys for the same action in different contexts. Looked up from the target, by either
        // route, the hint is Ctrl+P. With no element to start from, the entry bound last wins, and
        // that is Alt+V.
        base::bind_key_table(f.app(), {{"ctrl-p", paste, "Target"}, {"alt-v", paste, "Elsewhere"}});
        platform::FocusHandle target = f.s->target;
        f.open([&](PopupMenu m, platform::Window&, PopupMenu::Context&) {
            m = std::move(m).menu("Paste", std::make_unique<input::Paste>());
            if (c.action_context) m = std::move(m).with_action_context(target);
            if (c.previous_focus) m.previous_focus = target;
            return m;
        });
        EXPECT_TRUE(shows(f, c.hint));
    }
}

// The corner names where the menu has its room. A menu at x = 10 opens its submenu to the right at
// 192, 8 less than its width of 200; at x = 400 it opens to the left at −16. Moving it down to y =
// 550 swaps Top for Bottom and leaves the offset alone.
TEST(PopupMenuSubmenu, SideAndOffsetComeFromThePreviousFrame) {
    struct Case {
        platform::Bounds bounds;
        component::MenuCorner side;
        float offset;
    };
    const Case cases[] = {
        {{{10, 10}, {200, 100}}, component::MenuCorner::TopLeft, 192},
        {{{400, 10}, {200, 100}}, component::MenuCorner::TopRight, -16},
        {{{10, 550}, {200, 100}}, component::MenuCorner::BottomLeft, 192},
        {{{400, 550}, {200, 100}}, component::MenuCorner::BottomRight, -16},
    };
    for (const Case& c : cases) {
        // Packs the position into one number for the trace: left 10 and top 550 read as 10550.
        SCOPED_TRACE(c.bounds.left() * 1000 + c.bounds.top());
        MenuFixture f;
        auto menu = f.open(rows(mixed));
        // Overwrites the recorded bounds by hand. The single draw that follows must derive side
        // and offset from these values, since it cannot know its own layout yet; another draw
        // might already work from the real bounds.
        menu.update(f.app(), [&](PopupMenu& m, PopupMenu::Context&) { m.bounds = c.bounds; });
        f.window().refresh();
        f.window().draw();
        EXPECT_EQ(f.menu().submenu_side, c.side);
        EXPECT_EQ(f.menu().submenu_offset, c.offset);
    }
}

namespace {

// Builds row 0 "More", with a submenu of Inner and Second, and row 1 "Other". Choosing Inner adds
// one to *chosen, so the pointer must stay valid for as long as the menu can be used.
PopupMenu::Builder with_submenu(int* chosen) {
    return [chosen](PopupMenu m, platform::Window& w, PopupMenu::Context& cx) {
        return std::move(m)
            .submenu("More", w, cx,
                     [chosen](PopupMenu sub, platform::Window&, PopupMenu::Context&) {
                         return std::move(sub)
                             .item(PopupMenuItem::Item("Inner").on_click(
                                 [chosen](const platform::ClickEvent&, platform::Window&, platform::App&) { ++*chosen; }))
                             .item(PopupMenuItem::Item("Second"));
                     })
            .item(PopupMenuItem::Item("Other"));
    };
}

// Works on the menu the fixture opened last and requires its row 0 to be a submenu row.
platform::Entity<PopupMenu> submenu_of(MenuFixture& f) { return *f.menu().items[0].menu; }

}  // namespace

TEST(PopupMenuSubmenu, WiringHappensOnceOnTheFirstFrame) {
    MenuFixture f;
    int chosen = 0;
    auto first = f.open(with_submenu(&chosen));
    // Keeps a handle to the submenu, because the second open() below replaces the menu that
    // submenu_of() looks at.
    auto sub = submenu_of(f);
    EXPECT_EQ(sub.read(f.app()).parent_menu->upgrade()->id(), first.id());
    EXPECT_EQ(sub.read(f.app()).layer_priority, 101u);

    // Shown under a second menu, the submenu keeps its first parent.
    f.open([sub](PopupMenu m, platform::Window&, PopupMenu::Context&) {
        // Far from the first menu's priority, so the checks below would notice if the submenu were
        // wired a second time.
        m.layer_priority = 300;
        return std::move(m).item(PopupMenuItem::Submenu("Again", sub));
    });
    EXPECT_EQ(sub.read(f.app()).parent_menu->upgrade()->id(), first.id());
    EXPECT_EQ(sub.read(f.app()).layer_priority, 101u);
}

// The key that enters a submenu is the one pointing to the side it opens on, and the opposite key
// leaves it. Near the right edge of the window, at x = 700, the two swap roles.
TEST(PopupMenuSubmenu, ArrowKeysEnterAndLeaveOnEitherSide) {
    struct Case {
        const char* name;
        platform::Point at;
        const char* enter;
        const char* leave;
    };
    const Case cases[] = {
        {"opening to the right", {20, 20}, "right", "left"},
        {"opening to the left", {700, 20}, "left", "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        int chosen = 0;
        auto parent = f.open(with_submenu(&chosen), c.at);
        f.settle();  // the side needs a frame with the menu's bounds
        auto sub = submenu_of(f);
        f.keys("down");
        EXPECT_EQ(f.menu().selected_index, std::size_t{0});
        f.keys(c.leave);  // on the parent: closes nothing, stays put
        EXPECT_TRUE(parent.read(f.app()).focus_handle.is_focused(f.window()));
        f.keys(c.enter);
        EXPECT_TRUE(sub.read(f.app()).focus_handle.is_focused(f.window()));
        // Entering selects the submenu's first row at once, so no Down is needed before Enter.
        EXPECT_EQ(sub.read(f.app()).selected_index, std::size_t{0});
        EXPECT_TRUE(shows(f, "Inner"));
        f.keys(c.leave);
        EXPECT_TRUE(parent.read(f.app()).focus_handle.is_focused(f.window()));
        // Leaving clears the submenu's selection, so entering it again starts from the first row.
        EXPECT_EQ(sub.read(f.app()).selected_index, std::nullopt);
        f.keys(c.enter);
        // Enter now goes to the submenu, where the second entry has selected Inner.
        f.keys("enter");
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(f.dismissed, 1);  // the chain closes with the submenu
    }
}

TEST(PopupMenuSubmenu, SubmenuSitsBesideItsRow) {
    MenuFixture f;
    int chosen = 0;
    f.open(with_submenu(&chosen), {20, 20});
    f.settle();
    f.keys("down");
    f.keys("right");
    // These are the bounds the menus recorded when drawn. The submenu's left edge must lie within
    // 1 px inside and 16 px outside the parent's right edge, and its top 4 px above the row it
    // belongs to.
    const platform::Bounds parent = f.menu().bounds;
    const platform::Bounds sub = submenu_of(f).read(f.app()).bounds;
    EXPECT_GT(sub.left(), parent.right() - 1);
    EXPECT_LT(sub.left(), parent.right() + 16);
    EXPECT_NEAR(sub.top(), row_bounds(f, 0).top() - 4, 1.0f);
}

TEST(PopupMenuSubmenu, PressesOutsideTheSubmenu) {
    MenuFixture f;
    int chosen = 0;
    auto parent = f.open(with_submenu(&chosen), {20, 20});
    // Set after opening, so that the menu has a place to return the focus to when the chain
    // closes.
    parent.update(f.app(), [&](PopupMenu& m, PopupMenu::Context& cx) { m.set_previous_focus(f.s->target, cx.app()); });
    f.settle();
    f.keys("down");
    f.keys("right");
    ASSERT_TRUE(shows(f, "Inner"));
    // Inside the parent's row column (its padding), outside the submenu: both stay.
    const platform::Bounds column = f.menu().bounds;
    // One pixel in from the corner lies on the padding and on no row, so the press selects and
    // confirms nothing. It is outside the submenu, yet must not count as a press outside the
    // chain.
    f.window().simulate_mouse_down({column.left() + 1, column.top() + 1});
    f.window().simulate_mouse_up({column.left() + 1, column.top() + 1});
    f.settle();
    EXPECT_EQ(f.dismissed, 0);
    EXPECT_TRUE(shows(f, "Inner"));
    // Outside both: the chain closes and the focus returns.
    f.window().simulate_mouse_down({790, 590});
    // No release is sent: the press alone has to close the chain. Parent and submenu both close,
    // but the dismissal is counted once.
    f.settle();
    EXPECT_EQ(f.dismissed, 1);
    EXPECT_TRUE(f.s->target.is_focused(f.window()));
}

// Twenty medium rows need 20 × 26 = 520 px, more than the 300 px a scrollable menu may take.
// Without scrolling the column grows beyond those 520 px instead.
TEST(PopupMenuDraw, ScrollableMenusKeepTheSelectedRowInView) {
    struct Case {
        const char* name;
        bool scrollable;
        component::ComponentSize size;
        float row_height;
    };
    const Case cases[] = {
        {"scrollable, medium rows", true, component::ComponentSize::Medium(), 26},
        {"scrollable, small rows", true, component::ComponentSize::Small(), 20},
        {"grows to fit", false, component::ComponentSize::Medium(), 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        f.open(rows([&](PopupMenu m) {
                   m = std::move(m).with_scrollable(c.scrollable).with_size(c.size);
                   for (int i = 0; i < 20; ++i) m = std::move(m).item(PopupMenuItem::Item("Row " + std::to_string(i)));
                   return m;
               }),
               {20, 0});
        // Confirms the row height the other numbers rest on, before the column is measured.
        EXPECT_EQ(row_bounds(f, 0).size.height, c.row_height);
        const platform::Bounds column = f.window().bounds_of("items").value();
        if (!c.scrollable) {
            EXPECT_GT(column.size.height, 20 * c.row_height);
            continue;
        }
        EXPECT_EQ(column.size.height, 300);
        // The first Down selects row 0, so 16 presses reach row 15. Its lower edge lies 16 × 26 =
        // 416 px down for medium rows and 16 × 20 = 320 px for small ones. Both exceed 300, so
        // each size has to scroll to show it.
        for (int i = 0; i < 16; ++i) f.keys("down");
        const platform::Bounds row = row_bounds(f, 15);
        EXPECT_GE(row.top(), column.top());
        EXPECT_LE(row.bottom(), column.bottom());
        f.keys("up");  // from 15 to 14, still in view
        EXPECT_LE(row_bounds(f, 14).bottom(), column.bottom());
    }
}

}  // namespace popup_menu_test
