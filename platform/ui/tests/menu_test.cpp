/*
 * Tests the menu model without opening a window. Items are compared by value, and a whole bar is
 * stored in the app with set_menus and read back with app_menus. Two empty action types,
 * registered before use, differ only in type and name, which makes them fit to show that an item's
 * action counts in comparisons.
 */
#include <gtest/gtest.h>

#include "platform/action_registration.hpp"
#include "platform/menu.hpp"
#include "platform/test_app.hpp"

namespace menu_test {
namespace menu_test {

struct Open : platform::UnitAction<Open> {
    static constexpr const char* action_name = "menu_test::Open";
};
PLATFORM_REGISTER_ACTION(Open);
struct Close : platform::UnitAction<Close> {
    static constexpr const char* action_name = "menu_test::Close";
};
PLATFORM_REGISTER_ACTION(Close);

using platform::Menu;
using platform::MenuItem;

TEST(MenuModel, ItemsCompareByKindLabelActionTypeAndSubmenu) {
    struct Case {
        const char* name;
        MenuItem a, b;
        bool equal;
    };
    // A separator differs even from an item with an empty label, so the kind counts by itself.
    // Submenus are compared down to the actions of their items.
    const Case cases[] = {
        {"same item", MenuItem::action_item("Open", Open{}), MenuItem::action_item("Open", Open{}), true},
        {"other action", MenuItem::action_item("Open", Open{}), MenuItem::action_item("Open", Close{}), false},
        {"other label", MenuItem::action_item("Open", Open{}), MenuItem::action_item("Open…", Open{}), false},
        {"separators", MenuItem::separator(), MenuItem::separator(), true},
        {"separator and item", MenuItem::separator(), MenuItem::action_item("", Open{}), false},
        {"submenus", MenuItem::submenu("S", {MenuItem::action_item("Open", Open{})}),
         MenuItem::submenu("S", {MenuItem::action_item("Open", Open{})}), true},
        {"submenu items differ", MenuItem::submenu("S", {MenuItem::action_item("Open", Open{})}),
         MenuItem::submenu("S", {MenuItem::action_item("Open", Close{})}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST(MenuModel, SetMenusReplacesTheBarAndNotifiesObservers) {
    platform::TestApp t;
    EXPECT_TRUE(platform::app_menus(t.app).empty());
    int seen = 0;
    auto sub = t.app.observe_global<platform::AppMenus>([&](platform::App&) { ++seen; });
    std::vector<Menu> bar{{"File", {MenuItem::action_item("Open", Open{})}}};
    platform::set_menus(t.app, bar);
    // Lets the app finish pending work, so the observer has run before its count is read.
    t.run_until_parked();
    EXPECT_EQ(platform::app_menus(t.app), bar);
    EXPECT_EQ(seen, 1);
    // Setting an empty bar is a change like any other: it clears the menus and notifies again.
    platform::set_menus(t.app, {});
    t.run_until_parked();
    EXPECT_TRUE(platform::app_menus(t.app).empty());
    EXPECT_EQ(seen, 2);
}

}  // namespace menu_test
}  // namespace menu_test
