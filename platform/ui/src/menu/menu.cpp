/*
 * Builds menu entries, compares them, and keeps the application's menu list as a global of App.
 * Entries hold their own clone of an action behind a shared pointer, so the caller's object need
 * not outlive the call.
 */
#include "platform/menu.hpp"

#include "platform/app.hpp"

namespace platform {

MenuItem MenuItem::action_item(std::string label, const Action& action) {
    MenuItem item;
    item.kind = Kind::action;
    item.label = std::move(label);
    item.action = std::shared_ptr<const Action>(action.boxed_clone());
    return item;
}

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> items) {
    MenuItem item;
    item.kind = Kind::submenu;
    item.label = std::move(label);
    item.items = std::move(items);
    return item;
}

MenuItem MenuItem::with_keys_of(const Action& action) && {
    keys_of = std::shared_ptr<const Action>(action.boxed_clone());
    return std::move(*this);
}

bool MenuItem::operator==(const MenuItem& other) const {
    if (kind != other.kind || label != other.label || items != other.items) return false;
    // Settles the null cases first, so equals below runs with both actions present; two absent
    // actions count as equal.
    if (!action || !other.action) return !action && !other.action;
    return action->equals(*other.action);
}

void set_menus(App& app, std::vector<Menu> menus) { app.set_global(AppMenus{std::move(menus)}); }

const std::vector<Menu>& app_menus(const App& app) {
    // Gives the returned reference something lasting to point at before set_menus has run.
    static const std::vector<Menu> none;
    return app.has_global<AppMenus>() ? app.global<AppMenus>().menus : none;
}

}  // namespace platform
