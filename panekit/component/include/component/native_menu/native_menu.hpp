#pragma once
// A right-click menu described as plain data and shown by the kit. A
// component lists the items (label, disabled and checked flags, optional
// icon, the action to perform), separators and submenus; `native_menu::show`
// puts the menu on screen at a window point and, when an item is chosen,
// dispatches its action along the focus path of the element that had the
// focus, exactly like an action from a key binding (so the focused input
// handles a Cut chosen from the menu as one typed).
//
// Linux has no system pop-up menu, so `show` draws the menu itself: a
// `PopupMenu` in the window root's `FallbackMenuOverlay`. It returns at once;
// the menu is built after the current event, so whatever that event does to
// the focus (a right press focusing an input) is done first.
// Call it on the UI thread.

#include "component/icon.hpp"
#include "platform/action.hpp"
#include "platform/assets.hpp"
#include "platform/geometry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

struct NativeMenuItem {
    struct Separator {};
    struct Item {
        std::string label;
        bool disabled = false;
        bool checked = false;
        std::unique_ptr<Icon> icon;
        platform::BoxedAction action;
    };
    struct Submenu {
        std::string label;
        bool disabled = false;
        std::vector<NativeMenuItem> items;
    };
    std::variant<Separator, Item, Submenu> value;
};

// Built by value: each builder returns the menu with one item more at the end.
struct NativeMenu {
    std::vector<NativeMenuItem> items;

    NativeMenu menu_with(std::string label, bool disabled, bool checked, std::optional<Icon> icon,
                         platform::BoxedAction action) &&;
    // Appended always, also first, last or after another separator.
    NativeMenu separator() &&;
    NativeMenu submenu(std::string label, bool disabled, NativeMenu menu) &&;
};

}  // namespace component

namespace native_menu {

// Shows `menu` with its top-left corner at `position` (window coordinates),
// kept 8 px inside the window. Icons are looked up in `assets` (relative
// paths) or on disk (absolute ones). A window without a root drops the menu.
void show(component::NativeMenu menu, std::shared_ptr<const platform::EmbeddedAssets> assets, platform::Window& window,
          platform::App& app, platform::Point position);

}  // namespace native_menu
