// The gallery's menus: an area with a right-click menu (with a submenu), a
// notes box that takes the focus when pressed and receives the edit actions
// of the drawn native menu that the "Edit menu" button opens, and a dropdown
// button whose menu hangs beneath it.

#include <fmt/format.h>

#include <optional>
#include <string>

#include "component/menu/context_menu.hpp"
#include "component/menu/dropdown_menu.hpp"
#include "component/menu/popup_menu.hpp"
#include "component/native_menu/native_menu.hpp"
#include "component/theme/theme.hpp"
#include "base/button_elements.hpp"
#include "base/input/actions.hpp"
#include "platform/div.hpp"
#include "section.hpp"

namespace gallery {

namespace menus {

using namespace platform;

using component::PopupMenu;
using component::PopupMenuItem;

// The three menus write their outcome into the strings below through setter, render shows those
// strings again, and report puts them in the state file. The view itself holds no menu; the menus
// are described anew each time it is drawn.
struct MenusSection {
    // Created once with the view, so the focus survives redrawing. The notes box tracks this
    // handle, a press on the box focuses it, and report asks it whether it has the focus.
    FocusHandle notes;
    std::string chosen = "none";    // the right-click menu's last choice
    std::string received = "none";  // the last edit action the notes box received
    std::string sorted = "name";    // the dropdown's choice

    using Cx = Context<MenusSection>;

    // Makes a function that stores a value in the given member, so one piece of code serves all
    // three menus. The handle is weak: a menu callback does not keep the view alive, and a choice
    // made after the view is gone is dropped, which is why the result of update is ignored.
    static auto setter(WeakEntity<MenusSection> weak, std::string MenusSection::*field) {
        return [weak, field](std::string value, App& app) {
            (void)weak.update(app, [&](MenusSection& s, Cx& cx) {
                // The notification must follow the change, since it is what gets the view drawn
                // again with the new text.
                s.*field = std::move(value);
                cx.notify();
            });
        };
    }

    // Draws the bordered area and attaches the right-click menu to it. A choice ends up in
    // `chosen`.
    AnyElement context_area(WeakEntity<MenusSection> weak, const component::Theme& theme) {
        auto set = setter(weak, &MenusSection::chosen);
        // The label doubles as the stored value: a click on "Rename" makes `chosen` "Rename", and
        // one on "Inbox" in the submenu makes it "Inbox".
        auto choice = [set](std::string label) {
            return PopupMenuItem::Item(label).on_click(
                [set, label](const ClickEvent&, Window&, App& app) { set(label, app); });
        };
        // The builder may run after this function has returned, so it holds `choice` by value; the
        // submenu's builder takes its own copy for the same reason. "Move to" gets no click
        // handler here, so only its two entries report a choice.
        auto builder = [choice](PopupMenu m, Window& window, PopupMenu::Context& cx) {
            return std::move(m)
                .label("Note")
                .item(choice("Rename"))
                .item(choice("Duplicate").with_icon(component::IconName::Copy))
                .separator()
                .submenu("Move to", window, cx,
                         [choice](PopupMenu sub, Window&, PopupMenu::Context&) {
                             return std::move(sub).item(choice("Inbox")).item(choice("Archive"));
                         })
                .separator()
                .item(choice("Delete"));
        };
        // report finds this box by its identifier, as it does the notes box and the two buttons.
        Div area = div()
                       .id("menu-area")
                       .w(px(240))
                       .h(px(110))
                       .flex()
                       .items(Align::center)
                       .justify(Justify::center)
                       .border(1)
                       .border_color(theme.colors.border)
                       .rounded(theme.radius)
                       .child(AnyElement("Right-click here"));
        return component::ContextMenuExt::context_menu(std::move(area), builder).into_element();
    }

    // Puts the notes box and the button that opens the native menu side by side. The menu does not
    // call the box directly: its entries carry actions, and the box has handlers for the same
    // action types.
    AnyElement native_menu_part(WeakEntity<MenusSection> weak, const component::Theme& theme) {
        auto set = setter(weak, &MenusSection::received);
        // The action parameter is generic, so one helper serves Cut, Copy and SelectAll. Keeping
        // the bare pointer is fine because the names passed in are string literals, which live as
        // long as the program.
        auto on = [set](const char* name) {
            return [set, name](const auto&, Window&, App& app) { set(name, app); };
        };
        // A copy of the handle for the mouse handler, which then needs no pointer to the view.
        FocusHandle target = notes;
        // The action handlers sit on the element that tracks the notes focus, so the box has to be
        // pressed first to be the target of the actions. A handled action leaves its name, such as
        // "select-all", in `received`.
        Div box_ = div()
                       .id("native-target")
                       .w(px(240))
                       .h(px(40))
                       .flex()
                       .items(Align::center)
                       .justify(Justify::center)
                       .border(1)
                       .border_color(theme.colors.border)
                       .rounded(theme.radius)
                       .key_context("GalleryNotes")
                       .track_focus(notes)
                       .on_mouse_down(MouseButton::left,
                                      [target](const MouseDownEvent&, Window& w, App&) { w.focus(target); })
                       .on_action<input::Cut>(on("cut"))
                       .on_action<input::Copy>(on("copy"))
                       .on_action<input::SelectAll>(on("select-all"))
                       .child(AnyElement("Notes (press to focus)"));
        base::Button open_menu("native-button");
        // The style calls consume the container and return it, so it is moved out, changed and
        // stored back into the button.
        open_menu.container() = std::move(open_menu.container()).rounded(theme.radius).p(px(8));
        // Only the background and the text colour are set in this refinement.
        StyleRefinement look;
        look.background = theme.tokens.secondary_background.background;
        look.text.color = theme.colors.secondary_foreground;
        auto button = std::move(open_menu)
                          .style(look)
                          .on_click([](const ClickEvent& e, Window& w, App& app) {
                              // The menu is built again for each click because it owns its actions
                              // through unique pointers and is moved into show.
                              component::NativeMenu menu =
                                  component::NativeMenu()
                                      .menu_with("Cut", true, false, std::nullopt, std::make_unique<input::Cut>())
                                      .menu_with("Copy", false, false, component::Icon::build(component::IconName::Copy),
                                                 std::make_unique<input::Copy>())
                                      .separator()
                                      .menu_with("Select All", false, false, std::nullopt,
                                                 std::make_unique<input::SelectAll>());
                              // Passes the point where the mouse button was released, so the menu
                              // is placed from the pointer and not from the button's box.
                              native_menu::show(std::move(menu), nullptr, w, app, e.up.position);
                          })
                          .child(AnyElement("Edit menu"));
        return AnyElement(div()
                              .flex_row()
                              .gap(px(10))
                              .items(Align::center)
                              .child(AnyElement(std::move(box_)))
                              .child(std::move(button).into_element()));
    }

    // Draws the sort button with its menu; a choice is stored in `sorted`.
    AnyElement dropdown(WeakEntity<MenusSection> weak) {
        auto set = setter(weak, &MenusSection::sorted);
        // Copied so that the builder does not refer to the view. The copy cannot go stale for
        // long, because a choice notifies the view and the next drawing makes a new builder.
        const std::string current = sorted;
        auto builder = [set, current](PopupMenu m, Window&, PopupMenu::Context&) {
            // With `sorted` at "date" the entry "By date" is checked and the other two are not. A
            // click stores the bare key, "size" and not "By size", which is also what the
            // comparison expects.
            for (const char* key : {"name", "date", "size"})
                m = std::move(m).item(PopupMenuItem::Item(std::string("By ") + key)
                                          .with_checked(current == key)
                                          .on_click([set, key](const ClickEvent&, Window&, App& app) { set(key, app); }));
            return m;
        };
        // The label is put together from the current key at each drawing, so it reads "Sort by
        // date" once "date" has been chosen.
        auto trigger = component::Button("dropdown-button").label("Sort by " + sorted).dropdown_caret();
        return component::DropdownMenu::dropdown_menu_with_anchor(std::move(trigger), popup::Anchor::TopLeft, builder)
            .into_element();
    }

    // Takes one weak handle to the view and gives it to each of the three parts for their
    // callbacks. The last line shows the two results on screen, so a choice can be seen without
    // the state file.
    AnyElement render(Window&, Cx& cx) {
        const component::Theme& theme = component::Theme::global(cx.app());
        auto weak = cx.weak_entity();
        return AnyElement(div()
                              .flex_col()
                              .gap(px(14))
                              .child(context_area(weak, theme))
                              .child(native_menu_part(weak, theme))
                              .child(AnyElement(div().flex_row().child(dropdown(weak))))
                              .child(AnyElement(div().text_size(13).child(
                                  AnyElement(fmt::format("Chosen: {} · Notes got: {}", chosen, received))))));
    }

    // Needs the window for the boxes and the focus; the other values come straight from the
    // members. A box that is not laid out, such as that of a closed popup, is written as "none".
    std::string report(Window& window) const {
        return fmt::format("menu_area={}\nnative_target={}\nnative_button={}\ndropdown_button={}\nmenu_popup={}\n"
                           "menu_chosen={}\nnative_received={}\nnotes_focused={}\nsorted={}\n",
                           box_text(window.bounds_of("menu-area")), box_text(window.bounds_of("native-target")),
                           box_text(window.bounds_of("native-button")), box_text(window.bounds_of("dropdown-button")),
                           box_text(window.bounds_of("popup-menu")), chosen, received, notes.is_focused(window) ? 1 : 0,
                           sorted);
    }
};

// The braces set the focus handle alone, so the strings keep their initial values. The handle
// needs the application, which is why it is made in the builder.
Entity<MenusSection> section_of(Window& window, App& app) {
    return held_view<MenusSection>(window, app, "gallery-menus-section",
                                   [](Context<MenusSection>& cx) { return MenusSection{FocusHandle(cx.app())}; });
}

}  // namespace menus

Section menus_section() {
    using namespace menus;
    // The entity is drawn as a view through its own render, which gives it the context needed for
    // the weak handle and makes its notifications redraw it.
    return Section{"Menus", [](Window& window, App& app) { return view(section_of(window, app)); },
                   [](Window& window, App& app) { return section_of(window, app).read(app).report(window); }};
}

}  // namespace gallery
