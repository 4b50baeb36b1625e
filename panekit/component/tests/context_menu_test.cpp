/*
 * Drives two right-click menus in a hosted window and checks where they open, what they draw and
 * where the focus goes when they close. Areas keeps its counters, flags and handles in one shared
 * block that the render callback and the left menu's builder use, so a test can change a flag
 * after construction and the next press sees it. The target has the focus once the constructor
 * returns, which makes its loss and return visible.
 */
#include "hosted_view.hpp"
#include "component/menu/context_menu.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace context_menu_test {

using component::ContextMenuExt;
using component::PopupMenu;
using component::PopupMenuItem;

namespace {

// Two areas side by side, each with a right-click menu of its own (wrapped at
// two call sites, without ids), the left one a scrolled list; and a focusable
// target above them.
struct Areas {
    struct Shared {
        platform::FocusHandle target;
        platform::ScrollHandle list_scroll;
        int builds = 0;
        int chosen = 0;
        bool empty_left = false;
    };
    // Declared ahead of view, whose initialiser copies this pointer into the render callback;
    // swapping the two would copy it before it is set.
    std::shared_ptr<Shared> s = std::make_shared<Shared>();
    component_test::HostedView view;

    explicit Areas(platform::Size size = {800, 600})
        : view(
              [s = s]() -> platform::AnyElement {
                  auto left_builder = [s](PopupMenu m, platform::Window&, PopupMenu::Context&) {
                      // Counted ahead of the empty check, so a build that adds no items still
                      // shows up in builds.
                      ++s->builds;
                      if (s->empty_left) return m;
                      return std::move(m)
                          .item(PopupMenuItem::Item("One").on_click(
                              [s](const platform::ClickEvent&, platform::Window&, platform::App&) { ++s->chosen; }))
                          .item(PopupMenuItem::Item("Uno"));
                  };
                  auto right_builder = [](PopupMenu m, platform::Window&, PopupMenu::Context&) {
                      return std::move(m).item(PopupMenuItem::Item("Two"));
                  };
                  platform::Div list = platform::div().w(platform::px(300)).h(platform::px(500)).overflow_y_scroll()
                                           .track_scroll(s->list_scroll);
                  // 60 lines of 24 px make 1440 px in a box of 500 px, which gives the wheel test
                  // something to scroll.
                  for (int i = 0; i < 60; ++i)
                      list = std::move(list).child(platform::AnyElement(
                          platform::div().h(platform::px(24)).child(platform::AnyElement("Line " + std::to_string(i)))));
                  platform::Div target = platform::div().id("target").h(platform::px(20)).track_focus(s->target);
                  return platform::AnyElement(
                      platform::div()
                          .size_full()
                          .flex_col()
                          .child(platform::AnyElement(std::move(target)))
                          .child(platform::AnyElement(
                              platform::div()
                                  .flex_row()
                                  .child(ContextMenuExt::context_menu(std::move(list), left_builder).into_element())
                                  .child(ContextMenuExt::context_menu(
                                             platform::div().w(platform::px(300)).h(platform::px(500)), right_builder)
                                             .into_element()))));
              },
              size) {
        // The handle needs the app, which view owns, so it can only be made here. The refresh lets
        // the target track it before it is given the focus.
        s->target = platform::FocusHandle(view.t.app);
        view.window->refresh();
        view.t.run_until_parked();
        view.window->focus(s->target);
        view.t.run_until_parked();
    }

    platform::Window& window() { return *view.window; }
    // In the default window the left area covers x 0 to 300 and the right one 300 to 600, both
    // from y 20 down, so {50, 60} hits the left menu and {450, 60} the right.
    void press(platform::Point p, platform::MouseButton b = platform::MouseButton::right) {
        window().simulate_mouse_down(p, b);
        window().simulate_mouse_up(p, b);
        view.t.run_until_parked();
    }
    std::optional<platform::Bounds> menu_bounds() { return window().bounds_of("popup-menu"); }
    int count_of(const std::string& text) {
        int n = 0;
        for (const auto* run : window().scene().all<platform::GlyphRun>()) n += run->text == text;
        return n;
    }
};

}  // namespace

TEST(ContextMenu, RightPressOpensAtThePointerKeptInsideTheWindow) {
    struct Case {
        const char* name;
        platform::Size window;
        platform::Point press;
        platform::Point origin;
    };
    // An origin of {0, 0} means that no exact point is expected. The menu in the 400 × 300 window
    // must then end by x 392 and y 292, 8 px inside the edges, and start left of the press at x
    // 290.
    const Case cases[] = {
        {"in the open", {800, 600}, {50, 60}, {50, 60}},
        {"near the right and bottom edges", {400, 300}, {290, 290}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Areas a(c.window);
        a.press(c.press);
        auto b = a.menu_bounds();
        ASSERT_TRUE(b);
        if (c.origin != platform::Point{}) {
            EXPECT_EQ(b->origin, c.origin);
        } else {
            EXPECT_LE(b->right(), c.window.width - 8);
            EXPECT_LE(b->bottom(), c.window.height - 8);
            EXPECT_LT(b->left(), c.press.x);
        }
    }
}

TEST(ContextMenu, OtherButtonsOpenNothing) {
    for (auto button : {platform::MouseButton::left, platform::MouseButton::middle}) {
        Areas a;
        a.press({50, 60}, button);
        EXPECT_FALSE(a.menu_bounds());
        EXPECT_EQ(a.s->builds, 0);
    }
}

TEST(ContextMenu, CallSitesKeepTheirOwnMenus) {
    Areas a;
    a.press({50, 60});
    EXPECT_EQ(a.count_of("One"), 1);
    EXPECT_EQ(a.count_of("Two"), 0);
    a.press({450, 60});  // the other area: the first menu closes by its outside press
    EXPECT_EQ(a.count_of("One"), 0);
    EXPECT_EQ(a.count_of("Two"), 1);
}

TEST(ContextMenu, TheWheelScrollsNothingBehindAnOpenMenu) {
    Areas a;
    // Scrolls once without a menu as a control; otherwise the 0 at the end could just mean that
    // the wheel never reached the list.
    a.window().simulate_scroll({150, 400}, platform::ScrollDelta{{0, -50}, false});
    a.view.t.run_until_parked();
    ASSERT_LT(a.s->list_scroll.offset().y, 0);  // the list does scroll without a menu
    a.s->list_scroll.set_offset({0, 0});
    a.press({50, 60});
    ASSERT_TRUE(a.menu_bounds());
    a.window().simulate_scroll({150, 400}, platform::ScrollDelta{{0, -50}, false});
    a.view.t.run_until_parked();
    EXPECT_EQ(a.s->list_scroll.offset().y, 0);
}

TEST(ContextMenu, ChoosingClosesAndReturnsTheFocus) {
    Areas a;
    a.press({50, 60});
    EXPECT_FALSE(a.s->target.is_focused(a.window()));
    // Only the first item, One, has a click handler, so chosen reaching 1 also shows that these
    // keys picked the first item.
    a.window().simulate_keystrokes("down enter");
    EXPECT_EQ(a.s->chosen, 1);
    EXPECT_FALSE(a.menu_bounds());
    EXPECT_TRUE(a.s->target.is_focused(a.window()));
}

TEST(ContextMenu, ASecondRightPressRebuildsTheMenuAtTheNewPoint) {
    Areas a;
    a.press({50, 60});
    a.press({120, 200});
    // One build for each press: the items are made anew, not kept from the first opening.
    EXPECT_EQ(a.s->builds, 2);
    ASSERT_TRUE(a.menu_bounds());
    EXPECT_EQ(a.menu_bounds()->origin, (platform::Point{120, 200}));
    EXPECT_EQ(a.count_of("One"), 1);
    // Closing it still gives the focus back to the element focused before the first press.
    a.window().simulate_keystrokes("escape");
    EXPECT_TRUE(a.s->target.is_focused(a.window()));
}

TEST(ContextMenu, AnEmptyMenuShowsNothingAndTakesNoFocus) {
    Areas a;
    a.s->empty_left = true;
    a.press({50, 60});
    // The builder did run, so the menu is absent because it was empty and not because the press
    // missed.
    EXPECT_EQ(a.s->builds, 1);
    EXPECT_FALSE(a.menu_bounds());
    EXPECT_TRUE(a.s->target.is_focused(a.window()));
}

}  // namespace context_menu_test
