#pragma once
// The kit's drawn menu: a view entity over a list of rows (items, items with
// an element of the caller's, labels, separators and nested submenus),
// navigated with the mouse and the keys of the "PopupMenu" key context
// (enter, escape, up, down, left, right), that runs the chosen item's click
// handler or dispatches its action and then dismisses itself.
//
// The menu does not place itself: a host (the context menu, the dropdown
// menu, the window's fallback menu overlay) draws its view in a layer, gives
// it the focus, and removes the layer when the menu emits `base::DismissEvent`.
// Hosts build a fresh menu every time they open one (`PopupMenu::build`).
// Each submenu is an entity of its own, held by its row; its layer is drawn
// while its row is the selected row, one priority above its parent's.
//
// A builder that shares its name with a field is written `with_<field>`,
// since a C++ class cannot have a member function and a field of one name.
// UI thread only.

#include "component/icon.hpp"
#include "component/size.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/focus.hpp"
#include "platform/geometry.hpp"
#include "platform/scroll.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace component {

class PopupMenu;

// The height of a menu row of `size`: 26 px, 20 px for `Small`.
float menu_row_height(ComponentSize size);

// The corner by which a menu's submenus hang, which also says to which side
// they open: the left corners open to the right.
enum class MenuCorner { TopLeft, TopRight, BottomLeft, BottomRight };

struct PopupMenuItem {
    enum class Kind { Separator, Label, Item, ElementItem, Submenu };
    using Handler = std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>;
    using Render = std::function<platform::AnyElement(platform::Window&, platform::App&)>;

    Kind kind = Kind::Item;
    std::string label;
    std::optional<Icon> icon;
    platform::BoxedAction action;
    std::shared_ptr<const Handler> handler;
    Render render;                                // ElementItem
    std::optional<platform::Entity<PopupMenu>> menu;  // Submenu
    bool disabled = false;
    bool checked = false;
    bool is_link = false;
    // Keys shown in place of those the keymap has for `action` (a host that
    // knows which keys reach the command); empty shows none.
    std::optional<std::string> keys;

    // An item with no icon, action or handler and every flag off.
    static PopupMenuItem Item(std::string label);
    static PopupMenuItem Separator();
    static PopupMenuItem Label(std::string label);
    static PopupMenuItem ElementItem(Render render);
    static PopupMenuItem Submenu(std::string label, platform::Entity<PopupMenu> menu);

    PopupMenuItem with_checked(bool on) && { checked = on; return std::move(*this); }
    PopupMenuItem with_disabled(bool on) && { disabled = on; return std::move(*this); }
    PopupMenuItem with_link(bool on) && { is_link = on; return std::move(*this); }
    PopupMenuItem with_action(platform::BoxedAction a) && { action = std::move(a); return std::move(*this); }
    PopupMenuItem with_keys(std::string k) && { keys = std::move(k); return std::move(*this); }
    // Replaces the icon of an item, element item or submenu; other rows stay as they are.
    PopupMenuItem with_icon(Icon i) &&;
    template <IconNamed N>
    PopupMenuItem with_icon(N name) && { return std::move(*this).with_icon(Icon::build(name)); }
    // Replaces the handler of an item or element item; other rows drop it.
    PopupMenuItem on_click(Handler f) &&;

    // Rows the keys move to: enabled items, element items and submenus.
    bool selectable() const;
};

class PopupMenu {
public:
    using Context = platform::Context<PopupMenu>;
    using Builder = std::function<PopupMenu(PopupMenu, platform::Window&, Context&)>;

    std::optional<std::size_t> selected_index;
    std::vector<PopupMenuItem> items;
    std::optional<float> min_width;   // none: 8 rem
    std::optional<float> max_width;   // none: 500 px
    std::optional<float> max_height;  // none: half the window, at most 450 px
    ComponentSize size = ComponentSize::Medium();
    platform::FocusHandle focus_handle;
    std::optional<platform::FocusHandle> action_context;
    std::optional<platform::FocusHandle> previous_focus;
    MenuCorner submenu_side = MenuCorner::TopLeft;
    float submenu_offset = 0;
    platform::ScrollHandle scroll_handle;
    platform::Bounds bounds;  // the row column as last laid out
    std::optional<platform::WeakEntity<PopupMenu>> parent_menu;
    unsigned layer_priority = 100;
    bool check_right = false;
    bool scrollable = false;
    bool external_link_icon = true;

    // An empty menu with its own focus handle.
    explicit PopupMenu(platform::App& app);
    // A new menu entity filled by `builder`.
    static platform::Entity<PopupMenu> build(platform::Window& window, platform::App& app, Builder builder);

    // ---- builders
    PopupMenu item(PopupMenuItem row) && { items.push_back(std::move(row)); return std::move(*this); }
    // A separator, unless the menu is empty or already ends with one.
    PopupMenu separator() &&;
    PopupMenu label(std::string text) && { return std::move(*this).item(PopupMenuItem::Label(std::move(text))); }
    // An item that dispatches `action`.
    PopupMenu menu(std::string text, platform::BoxedAction action) && {
        return std::move(*this).item(PopupMenuItem::Item(std::move(text)).with_action(std::move(action)));
    }
    // A row opening a nested menu filled by `builder`.
    PopupMenu submenu(std::string text, platform::Window& window, Context& cx, Builder builder) &&;
    PopupMenu with_scrollable(bool on) && { scrollable = on; return std::move(*this); }
    PopupMenu with_min_width(float px) && { min_width = px; return std::move(*this); }
    PopupMenu with_max_width(float px) && { max_width = px; return std::move(*this); }
    PopupMenu with_max_height(float px) && { max_height = px; return std::move(*this); }
    PopupMenu with_size(ComponentSize s) && { size = s; return std::move(*this); }
    PopupMenu with_check_right(bool on) && { check_right = on; return std::move(*this); }
    PopupMenu with_external_link_icon(bool on) && { external_link_icon = on; return std::move(*this); }
    PopupMenu with_action_context(platform::FocusHandle h) && { action_context = std::move(h); return std::move(*this); }

    // ---- an open menu
    // Sets `previous_focus` here and in every submenu below.
    void set_previous_focus(std::optional<platform::FocusHandle> focus, platform::App& app);
    void select_up(platform::Window& window, Context& cx);
    void select_down(platform::Window& window, Context& cx);
    // Open or close a submenu, or go back to the parent; false when the key
    // did nothing here and the menu has no parent (the key then goes on).
    bool select_left(platform::Window& window, Context& cx);
    bool select_right(platform::Window& window, Context& cx);
    bool select_submenu(platform::Window& window, Context& cx);
    bool unselect_submenu(Context& cx);
    void focus_parent_menu(platform::Window& window, Context& cx);
    // Whether the parent is alive and opens its submenus to the left.
    bool parent_side(const platform::App& app) const;
    void confirm(platform::Window& window, Context& cx);
    void dispatch_confirm_action(const platform::Action& action, platform::Window& window, Context& cx);
    void dismiss(platform::Window& window, Context& cx);
    void on_mouse_down_out(const platform::MouseDownEvent& event, platform::Window& window, Context& cx);

    platform::AnyElement render(platform::Window& window, Context& cx);
    // Where row `index` was drawn in the last frame (window coordinates);
    // none before its first frame.
    std::optional<platform::Bounds> drawn_row(std::size_t index) const;

private:
    void select_row(std::size_t index, Context& cx);
    void scroll_to_row(std::size_t index);
    void place_submenus(const platform::Window& window);
    platform::AnyElement render_item(std::size_t index, bool icon_column, float radius, platform::Window& window,
                                     Context& cx);
    static platform::AnyElement render_icon(bool shown, bool check_here, const std::optional<Icon>& icon);
    platform::AnyElement render_submenu_layer(std::size_t index, const platform::Entity<PopupMenu>& submenu,
                                              platform::Window& window);
    platform::AnyElement key_hint(const platform::Action& action, platform::Window& window) const;

    // Where each row was drawn in the last frame, for scrolling a row into
    // view and placing a submenu beside its row.
    std::shared_ptr<std::vector<platform::Bounds>> row_bounds_ = std::make_shared<std::vector<platform::Bounds>>();
};

}  // namespace component
