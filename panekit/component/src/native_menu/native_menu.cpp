/*
 * Builds a menu description row by row and shows it as a popup drawn inside the window. The
 * builder calls append to the item list; show defers the work, and open later finds the window
 * again, converts the items into a PopupMenu through the recursive fill, and places it in the
 * root's FallbackMenuOverlay. Dismissing the popup clears that overlay. The focused handle must be
 * read before the popup takes the focus, since both the action context and the previous focus are
 * set from it.
 */
#include "component/native_menu/native_menu.hpp"

#include "component/menu/popup_menu.hpp"
#include "component/native_menu/icon_image.hpp"
#include "component/root.hpp"
#include "base/popover_element.hpp"
#include "platform/services.hpp"
#include "platform/window.hpp"

namespace component {

// Consumes the menu it is called on and returns it with the row added, so calls chain on a
// temporary; a named menu has to be moved in and assigned back. The two builders below work the
// same way.
NativeMenu NativeMenu::menu_with(std::string label, bool disabled, bool checked, std::optional<Icon> icon,
                                 platform::BoxedAction action) && {
    NativeMenuItem::Item item;
    item.label = std::move(label);
    item.disabled = disabled;
    item.checked = checked;
    if (icon) item.icon = std::make_unique<Icon>(std::move(*icon));
    item.action = std::move(action);
    items.push_back(NativeMenuItem{std::move(item)});
    return std::move(*this);
}

NativeMenu NativeMenu::separator() && {
    items.push_back(NativeMenuItem{NativeMenuItem::Separator{}});
    return std::move(*this);
}

NativeMenu NativeMenu::submenu(std::string label, bool disabled, NativeMenu menu) && {
    items.push_back(NativeMenuItem{NativeMenuItem::Submenu{std::move(label), disabled, std::move(menu.items)}});
    return std::move(*this);
}

}  // namespace component

namespace native_menu {

namespace {

using component::NativeMenuItem;
using component::PopupMenu;
using component::PopupMenuItem;

// The drawn menu of `items`: rows as given (separators included), actions
// dispatched in the context of the element that had the focus.
PopupMenu fill(PopupMenu menu, std::vector<NativeMenuItem>& items, const platform::EmbeddedAssets& assets,
               const std::optional<platform::FocusHandle>& focused, platform::Window& window, PopupMenu::Context& cx) {
    menu.action_context = focused;
    for (NativeMenuItem& entry : items) {
        if (std::holds_alternative<NativeMenuItem::Separator>(entry.value)) {
            menu = std::move(menu).item(PopupMenuItem::Separator());
        } else if (auto* item = std::get_if<NativeMenuItem::Item>(&entry.value)) {
            PopupMenuItem row = PopupMenuItem::Item(item->label).with_disabled(item->disabled).with_checked(item->checked);
            // Only SVG reaches the row. An icon that fails to resolve, or resolves to another
            // format, leaves the row in place without an icon.
            if (item->icon)
                if (auto image = resolve_icon_image(*item->icon, assets); image && image->format == ImageFormat::Svg)
                    row = std::move(row).with_icon(component::Icon().source(component::IconSource::Data(*image->bytes)));
            if (item->action) row = std::move(row).with_action(item->action->boxed_clone());
            menu = std::move(menu).item(std::move(row));
        } else if (auto* sub = std::get_if<NativeMenuItem::Submenu>(&entry.value)) {
            // The builder captures sub and the arguments by reference, so it has to run before
            // build returns. Nested menus receive the same focus handle, which gives each level
            // the same action context.
            auto nested = PopupMenu::build(window, cx.app(), [&](PopupMenu m, platform::Window& w, PopupMenu::Context& c) {
                return fill(std::move(m), sub->items, assets, focused, w, c);
            });
            menu = std::move(menu).item(PopupMenuItem::Submenu(sub->label, std::move(nested)).with_disabled(sub->disabled));
        }
    }
    return menu;
}

void open(component::NativeMenu& menu, const platform::EmbeddedAssets& assets, platform::WindowId window_id,
          platform::Point position, platform::App& app) {
    // The window may have closed between show and this deferred call, so it is looked up by id and
    // may be null.
    platform::Window* window = app.window(window_id);
    if (!window) return;
    auto root = component::Root::of_window(*window, app);
    if (!root) return;  // nowhere to draw it: the menu is dropped
    const std::optional<platform::FocusHandle> focused = window->focused_handle();
    auto popup = PopupMenu::build(*window, app, [&](PopupMenu m, platform::Window& w, PopupMenu::Context& cx) {
        return fill(std::move(m), menu.items, assets, focused, w, cx);
    });
    popup.update(app, [&](PopupMenu& m, PopupMenu::Context&) { m.set_previous_focus(focused, app); });
    auto overlay = root->read(app).fallback_menu_overlay();
    // The subscription is handed to the overlay below. A strong handle in its callback could let
    // the overlay keep itself alive.
    auto weak_overlay = overlay.downgrade();
    platform::Subscription dismissed = app.subscribe<base::DismissEvent>(
        popup.id(), [weak_overlay, window_id](const base::DismissEvent&, platform::App& a) {
            (void)weak_overlay.update(a, [](component::FallbackMenuOverlay& o, component::FallbackMenuOverlay::Context& c) {
                o.clear(c);
            });
            if (platform::Window* w = a.window(window_id)) w->refresh();
            return false;
        });
    overlay.update(app, [&](component::FallbackMenuOverlay& o, component::FallbackMenuOverlay::Context& c) {
        o.show(popup, position, std::move(dismissed), c);
    });
    window->focus(popup.read(app).focus_handle);
    window->refresh();
}

}  // namespace

void show(component::NativeMenu menu, std::shared_ptr<const platform::EmbeddedAssets> assets, platform::Window& window,
          platform::App& app, platform::Point position) {
    if (!assets) assets = app.services().assets;
    auto held = std::make_shared<component::NativeMenu>(std::move(menu));
    const platform::WindowId id = window.id();
    // The closure runs after show has returned, so it owns the menu and assets through shared
    // pointers and carries the window's id instead of a reference that could dangle.
    app.defer([held, assets, id, position](platform::App& a) { open(*held, *assets, id, position, a); });
}

}  // namespace native_menu
