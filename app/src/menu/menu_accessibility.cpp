/*
 * Turns the menu model into a tree of accessibility nodes: a menu-bar root, one node for each menu
 * and, below it, one for each item, with submenus walked recursively to whatever depth the model
 * has.
 */
#include "menu/menu_accessibility.hpp"

namespace quorvel {

namespace {

platform::AccessibilityInfo item_accessibility(const platform::MenuItem& item) {
    platform::AccessibilityInfo info;
    info.label = item.label;
    switch (item.kind) {
        case platform::MenuItem::Kind::separator: info.role = "separator"; break;
        case platform::MenuItem::Kind::action:
            info.role = "menu-item";
            info.action = item.action;
            break;
        case platform::MenuItem::Kind::submenu:
            info.role = "menu";
            // Children keep the model's order; the submenu node itself carries a label but no
            // action.
            for (const platform::MenuItem& sub : item.items) info.items.push_back(item_accessibility(sub));
            break;
    }
    return info;
}

}  // namespace

platform::AccessibilityInfo menu_bar_accessibility(const std::vector<platform::Menu>& menus) {
    platform::AccessibilityInfo bar;
    bar.role = "menu-bar";
    for (const platform::Menu& menu : menus) {
        platform::AccessibilityInfo m;
        m.role = "menu";
        m.label = menu.name;
        for (const platform::MenuItem& item : menu.items) m.items.push_back(item_accessibility(item));
        bar.items.push_back(std::move(m));
    }
    return bar;
}

}  // namespace quorvel
