/*
 * Opens a popup menu where the user presses the right button over a wrapped element. The press
 * handler records the position and the open flag in a state kept under the element's id, then
 * defers the build. open_menu later creates the menu, listens for its dismissal and asks for a new
 * frame. render draws the menu above the element while the flag is set and the menu has rows.
 * Handler, deferred call and later frames share one state object, so each sees what the others
 * wrote.
 */
#include "component/menu/context_menu.hpp"

#include "menu/menu_placement.hpp"

#include "base/popover_element.hpp"
#include "base/popup_element.hpp"
#include "platform/deferred.hpp"
#include "platform/window.hpp"

namespace component {

namespace {


// Builds the menu once the press that asked for it has been handled.
void open_menu(const std::shared_ptr<ContextMenuSharedState>& shared, const PopupMenu::Builder& builder,
               platform::WindowId window_id, std::optional<platform::FocusHandle> back, platform::App& app) {
    // The window is looked up again by id because this runs after the press handler has returned,
    // and the window may have closed by then.
    platform::Window* window = app.window(window_id);
    if (!window) return;
    auto menu = PopupMenu::build(*window, app, builder);
    menu.update(app, [&](PopupMenu& m, PopupMenu::Context&) { m.set_previous_focus(back, app); });
    // The state owns the subscription, so the callback holds the state weakly; a strong pointer
    // would let the state keep itself alive through its own subscription.
    std::weak_ptr<ContextMenuSharedState> weak = shared;
    shared->subscription = app.subscribe<base::DismissEvent>(
        menu.id(), [weak, window_id](const base::DismissEvent&, platform::App& a) {
            auto state = weak.lock();
            if (!state) return false;
            state->open = false;
            if (platform::Window* w = a.window(window_id)) w->refresh();
            return true;
        });
    shared->menu_view = menu;
    window->refresh();
}

}  // namespace

ContextMenu ContextMenuExt::context_menu(platform::Div element, PopupMenu::Builder builder, std::source_location at) {
    return ContextMenu(std::move(element), platform::ElementId::here(at)).menu(std::move(builder));
}

ContextMenu ContextMenuExt::context_menu(const platform::ElementId& id, platform::Div element, PopupMenu::Builder builder) {
    return ContextMenu(std::move(element).id(id), platform::ElementId("context-menu-" + id.to_string()))
        .menu(std::move(builder));
}

platform::AnyElement ContextMenu::render(platform::Window& window, platform::App& app) && {
    auto shared = window.element_state<ContextMenuState>(id_, [] { return ContextMenuState{}; }).shared;
    platform::Div element = std::move(element_);

    // Between the press and the deferred build the flag is set but there is no menu yet, so both
    // are checked. A menu without rows is not drawn and does not take the focus.
    if (shared->open && shared->menu_view && !shared->menu_view->read(app).items.empty()) {
        const platform::Entity<PopupMenu>& menu = *shared->menu_view;
        // Pulled back into the menu (or kept in one of its submenus) on every frame it is open.
        const platform::FocusHandle handle = menu.read(app).focus_handle;
        if (!handle.contains_focused(window)) window.focus(handle);
        const platform::Size size = window.viewport_size();
        // The cover is as large as the window and swallows wheel events, so content underneath
        // does not scroll away from the open menu.
        platform::Div cover = platform::div()
                                  .w(platform::px(size.width))
                                  .h(platform::px(size.height))
                                  .on_scroll_wheel([](const platform::ScrollWheelEvent&, platform::Window& w, platform::App&) {
                                      w.stop_propagation();
                                  })
                                  .child(platform::AnyElement(popup::Positioner()
                                                                  .at_point(shared->position, menu_placement::anchor_of(anchor_))
                                                                  .margin(menu_placement::kWindowMargin)
                                                                  .child(platform::view(menu))));
        auto layer = popup::Positioner().at_point({0, 0}, popup::Anchor::TopLeft).child(platform::AnyElement(std::move(cover)));
        element = std::move(element).child(
            platform::deferred(platform::AnyElement(std::move(layer))).priority(menu_placement::kMenuPriority));
    }

    element = std::move(element).on_mouse_down(
        platform::MouseButton::right,
        [shared, builder = builder_](const platform::MouseDownEvent& e, platform::Window& w, platform::App& a) {
            // Must be read before the new menu takes the focus. If a menu of this element already
            // has it, that menu is about to be dropped, so its own return target is carried over:
            // with an editor focused, two right presses in a row still lead back to the editor.
            std::optional<platform::FocusHandle> back = w.focused_handle();
            if (back && shared->menu_view) {
                const PopupMenu& old = shared->menu_view->read(a);
                if (old.focus_handle == *back) back = old.previous_focus;
            }
            // The old menu goes before the flag is set, so a frame drawn ahead of the deferred
            // build shows nothing instead of the old rows at the new position.
            shared->menu_view.reset();
            shared->subscription.reset();
            shared->position = e.position;
            shared->open = true;
            const platform::WindowId id = w.id();
            a.defer([shared, builder, id, back](platform::App& app) { open_menu(shared, builder, id, back, app); });
        });
    return platform::AnyElement(std::move(element));
}

}  // namespace component
