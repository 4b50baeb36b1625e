/*
 * Shows a popup menu under a button by making the menu the content of a popover. The menu is built
 * when the popover first asks for its content and is kept in per-element state for the following
 * frames. When the menu is dismissed, a subscription closes the popover and clears that state, so
 * the next opening builds a fresh menu.
 */
#include "component/menu/dropdown_menu.hpp"

#include "base/popover.hpp"
#include "base/popover_element.hpp"
#include "platform/window.hpp"

namespace component {

DropdownMenuPopover DropdownMenu::dropdown_menu_with_anchor(Button button, popup::Anchor anchor,
                                                           PopupMenu::Builder builder) {
    // Style and id are taken out first, because the button itself is moved into the popover below.
    platform::StyleRefinement style = button.style_refinement();
    const platform::ElementId id = button.id();
    return DropdownMenuPopover(id, anchor, std::move(button), std::move(builder)).style(std::move(style));
}

platform::AnyElement DropdownMenuPopover::render(platform::Window& window, platform::App&) && {
    auto state = window.element_state<std::shared_ptr<DropdownMenuState>>(
        id_, [] { return std::make_shared<DropdownMenuState>(); });
    // Closing on outside presses is switched off here because the menu decides that itself:
    // PopupMenu::on_mouse_down_out stays open for presses in a parent menu or while a submenu is
    // open.
    Popover popover = Popover(platform::ElementId("popover:" + id_.to_string()))
                          .framed(false)
                          .close_on_click_outside(false)
                          .anchor(anchor_)
                          .trigger_style(style_);
    popover = attach_trigger_(std::move(popover));
    if (on_open_change_)
        popover = std::move(popover).on_open_change(
            [f = on_open_change_](bool open, platform::Window& w, platform::App& a) { (*f)(open, w, a); });
    popover = std::move(popover).content([state, builder = builder_](::popover::PopoverState&, platform::Window& w,
                                                                     platform::Context<::popover::PopoverState>& cx) {
        // Content is asked for again on later frames. The check keeps the same menu, with its
        // selection, and moves the focus into it once per opening.
        if (!state->menu) {
            platform::App& app = cx.app();
            auto menu = PopupMenu::build(w, app, *builder);
            state->menu = menu;
            w.focus(menu.read(app).focus_handle);
            auto popover_state = cx.weak_entity();
            std::weak_ptr<DropdownMenuState> weak = state;
            const platform::WindowId window_id = w.id();
            state->dismissed = app.subscribe<base::DismissEvent>(
                menu.id(), [popover_state, weak, window_id](const base::DismissEvent&, platform::App& a) {
                    if (platform::Window* win = a.window(window_id))
                        (void)popover_state.update(a, [&](::popover::PopoverState& s,
                                                          platform::Context<::popover::PopoverState>& c) {
                            if (s.dismiss(base::Popover::focus_ops(*win), a)) c.notify();
                        });
                    // Runs even if the window is gone. Without the reset, the next opening would
                    // find the dismissed menu and skip both build and focus.
                    if (auto s = weak.lock()) {
                        s->menu.reset();
                        s->dismissed.reset();
                    }
                    return false;
                });
        }
        return platform::view(*state->menu);
    });
    return std::move(popover).into_element();
}

}  // namespace component
