#pragma once
// The application menu bar's model: menus of items that dispatch actions,
// separators and one level of submenus. Linux has no global menu bar, so the
// application draws the bar itself from this model; the model is an
// application-wide global that `set_menus` replaces whole, and observers of
// `AppMenus` (through `App::observe_global`) run after the change. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/action.hpp"

namespace platform {

class App;

struct MenuItem {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::separator;
    std::string label;
    std::shared_ptr<const Action> action;  // for action items
    std::vector<MenuItem> items;           // for submenus: action items and separators
    // For action items whose command the keys of another action reach (a
    // table key that acts on the heading outside a table): the hint shows
    // that action's keys.
    std::shared_ptr<const Action> keys_of;

    static MenuItem action_item(std::string label, const Action& action);
    static MenuItem separator() { return MenuItem{}; }
    static MenuItem submenu(std::string label, std::vector<MenuItem> items);
    MenuItem with_keys_of(const Action& action) &&;

    // Same kind, label, action type and submenu items.
    bool operator==(const MenuItem& other) const;
};

struct Menu {
    std::string name;
    std::vector<MenuItem> items;
    bool operator==(const Menu&) const = default;
};

struct AppMenus {
    std::vector<Menu> menus;
};

// Replaces the application's menu bar.
void set_menus(App& app, std::vector<Menu> menus);
// The installed menu bar (empty before the first `set_menus`).
const std::vector<Menu>& app_menus(const App& app);

}  // namespace platform
