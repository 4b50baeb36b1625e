/*
 * Draws the row of menu titles and runs the popup list below the open one. Title presses, F10 and
 * the Left and Right keys end in `set_open_menu`, which drops the current list, then builds,
 * subscribes to and focuses the new one; `render` attaches the held list to its title. `list_`,
 * `open_menu` and `return_focus_` change together, there and in the dismiss handler, and must stay
 * in step. The handlers reach the bar through a weak handle, so they don't keep it alive.
 */
#include "menu/menu_bar.hpp"

#include "base/popover_element.hpp"
#include "base/popup_element.hpp"
#include "component/theme/theme.hpp"
#include "menu/menu_accessibility.hpp"
#include "menu/menu_list.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/menu.hpp"
#include "platform/window.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

MenuBar MenuBar::make(Cx& cx) {
    MenuBar bar;
    bar.menus_observer_ = cx.observe_global<platform::AppMenus>([](MenuBar&, Cx& c) { c.notify(); });
    auto weak = cx.weak_entity();
    // F10 opens the first list, as in other Linux programs; again, it closes
    // it. Left and Right that the open list has no use for go to the lists beside.
    bar.keys_ = cx.app().intercept_keystrokes([weak](const platform::Keystroke& k, platform::Window& w) {
        // A modifier lets the key pass, so Shift+F10 or Ctrl+Left keep their other uses.
        if (k.modifiers.any() || (k.key != "f10" && k.key != "left" && k.key != "right")) return false;
        // Stays false when the callback below returns early or doesn't run, so the keystroke is
        // reported as not handled.
        bool handled = false;
        (void)weak.update(w.app(), [&](MenuBar& b, Cx& c) {
            const auto& menus = platform::app_menus(c.app());
            // `window_` is empty until the first `render`, so keys do nothing before the bar is
            // drawn, nor in a window other than the one it was last drawn in.
            if (menus.empty() || b.window_ != w.id()) return;
            if (k.key == "f10") {
                handled = true;
                if (b.open_menu) b.set_open_menu(std::nullopt, w, c);
                else b.set_open_menu(menus.front().name, w, c, true);
                return;
            }
            // With no list open, Left and Right stay with the focused element, such as a text
            // input moving its caret.
            if (!b.list_) return;
            const component::PopupMenu& list = b.list_->read(c.app());
            // Tells the list's own focus from that of a submenu. Left passes through when a
            // submenu has the focus, while Right there goes on to the next menu.
            const bool in_list = list.focus_handle.is_focused(w);
            if (k.key == "left" && !in_list) return;  // leaving a submenu
            if (k.key == "right" && in_list && list.selected_index && *list.selected_index < list.items.size() &&
                list.items[*list.selected_index].kind == component::PopupMenuItem::Kind::Submenu)
                return;  // opening the submenu
            handled = true;
            b.open_beside(k.key == "left" ? -1 : +1, w, c);
        });
        return handled;
    });
    return bar;
}

// Every call first closes what is open, then opens `name` if it is installed; an unknown name
// therefore only closes. If two menus share a name, the last one is taken.
void MenuBar::set_open_menu(std::optional<std::string> name, platform::Window& window, Cx& cx, bool select_first) {
    platform::App& app = cx.app();
    const platform::Menu* menu = nullptr;
    if (name)
        for (const platform::Menu& m : platform::app_menus(app))
            if (m.name == *name) menu = &m;
    // The focus to give back: the element focused before any list was open.
    std::optional<platform::FocusHandle> back = return_focus_;
    // While a list is open the focus is normally inside it, so the handle saved at the first
    // opening is carried from list to list instead of being read again.
    if (!list_) back = window.focused_handle();
    // Has to be read before `list_` is reset; it covers a focused submenu as well as the list
    // itself.
    const bool list_focused = list_ && list_->read(app).focus_handle.contains_focused(window);
    list_.reset();
    dismissed_ = {};
    open_menu.reset();
    return_focus_.reset();
    if (!menu) {
        // The focus goes back only if the list still had it, so a focus that has already moved
        // elsewhere is left alone.
        if (list_focused && back) window.focus(*back);
        cx.notify();
        return;
    }
    open_menu = menu->name;
    return_focus_ = back;
    // Hints for the element that will get the item's action.
    std::vector<platform::KeyContext> focus_path = back ? window.context_path_of(back->id()) : std::vector<platform::KeyContext>{};
    // Leaves room for the bar and a 16 px margin, but never less than 100 px: a 600 px viewport
    // gives 600 - 24 - 16 = 560, a 120 px one gives 100 instead of 80.
    const float limit = std::max(window.viewport_size().height - height - 16, 100.0f);
    // Worked out for the saved element's context path, not the current focus, which may be the
    // previous list. The copy in `hints_` serves `open_menu_hints`.
    hints_ = menu_hints(*menu, app, focus_path);
    auto fill = menu_list(*menu, hints_);
    auto list = component::PopupMenu::build(
        window, app, [fill, limit, back](component::PopupMenu m, platform::Window& w, component::PopupMenu::Context& c) {
            m = fill(std::move(m), w, c).with_scrollable(true).with_max_height(limit).with_min_width(200);
            if (back) m = std::move(m).with_action_context(*back);
            return m;
        });
    list.update(app, [&](component::PopupMenu& m, component::PopupMenu::Context& c) {
        // Set on the finished list, once its rows and their submenus exist to be walked below.
        m.set_previous_focus(back, app);
        // A submenu's item goes to the same element as the list's own.
        for (component::PopupMenuItem& row : m.items)
            if (row.menu)
                row.menu->update(app, [&](component::PopupMenu& sub, component::PopupMenu::Context&) {
                    sub.action_context = back;
                });
        if (select_first) m.select_down(window, c);
    });
    auto weak = cx.weak_entity();
    // The handler compares this id with the current list's, so a late dismissal of a replaced list
    // can't clear the state of its successor.
    const platform::EntityId list_id = list.id();
    dismissed_ = app.subscribe<base::DismissEvent>(list_id, [weak, list_id](const base::DismissEvent&, platform::App& a) {
        (void)weak.update(a, [&](MenuBar& b, Cx& c) {
            if (!b.list_ || b.list_->id() != list_id) return;
            // Remembered before `open_menu` is cleared: when a press on "File" dismisses the File
            // list first, the title's own handler still finds "File" here and doesn't open it
            // again.
            b.closed_by_press_ = b.open_menu;
            b.list_.reset();
            b.open_menu.reset();
            b.return_focus_.reset();
            c.notify();
            // Only for the press being handled now.
            c.app().defer([weak](platform::App& d) {
                (void)weak.update(d, [](MenuBar& bar, Cx&) { bar.closed_by_press_.reset(); });
            });
        });
        return false;
    });
    // Moves the focus only after `back` and the hints were taken from the earlier element.
    window.focus(list.read(app).focus_handle);
    list_ = std::move(list);
    cx.notify();
}

// Finds the open menu by name, since the installed menus may have been replaced after it opened; a
// name no longer there counts as the first menu.
void MenuBar::open_beside(int step, platform::Window& window, Cx& cx) {
    const auto& menus = platform::app_menus(cx.app());
    if (menus.empty() || !open_menu) return;
    std::size_t at = 0;
    for (std::size_t i = 0; i < menus.size(); ++i)
        if (menus[i].name == *open_menu) at = i;
    const std::size_t n = menus.size();
    // Adding `n` keeps the sum positive before the cast to unsigned. With 5 menus, step -1 from
    // index 0 gives (0 + 5 + 4) % 5 = 4, the last; step +1 from 4 gives (4 + 5 + 6) % 5 = 0.
    const std::size_t next = (at + n + static_cast<std::size_t>(step + static_cast<int>(n))) % n;
    set_open_menu(menus[next].name, window, cx, true);
}

// Tests `list_` because `hints_` keeps its old contents after a list closes. Hints "Ctrl+S" and ""
// give "Ctrl+S||".
std::string MenuBar::open_menu_hints() const {
    std::string out;
    if (list_)
        for (const std::string& hint : hints_) out += hint + "|";
    return out;
}

// Prefers the submenu's selection and falls back to the submenu row's own label when nothing in it
// is selected. Indexes are checked against the item count before use.
std::string MenuBar::selected_label(const platform::App& app) const {
    if (!list_) return {};
    const component::PopupMenu& m = list_->read(app);
    if (!m.selected_index || *m.selected_index >= m.items.size()) return {};
    const component::PopupMenuItem& row = m.items[*m.selected_index];
    if (row.kind == component::PopupMenuItem::Kind::Submenu && row.menu) {
        const component::PopupMenu& sub = row.menu->read(app);
        if (sub.selected_index && *sub.selected_index < sub.items.size()) return sub.items[*sub.selected_index].label;
    }
    return row.label;
}

// Rows without drawn bounds or without a label, such as separators, are left out. The list's rows
// come first, then those of the selected row's submenu.
std::vector<std::pair<std::string, platform::Bounds>> MenuBar::drawn_rows(const platform::App& app) const {
    std::vector<std::pair<std::string, platform::Bounds>> out;
    if (!list_) return out;
    auto add = [&](const component::PopupMenu& m) {
        for (std::size_t i = 0; i < m.items.size(); ++i)
            if (auto b = m.drawn_row(i); b && !m.items[i].label.empty()) out.emplace_back(m.items[i].label, *b);
    };
    const component::PopupMenu& m = list_->read(app);
    add(m);
    if (m.selected_index && *m.selected_index < m.items.size()) {
        const component::PopupMenuItem& row = m.items[*m.selected_index];
        if (row.kind == component::PopupMenuItem::Kind::Submenu && row.menu) add(row.menu->read(app));
    }
    return out;
}

AnyElement MenuBar::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // Ties the key interceptor to this window.
    window_ = window.id();
    const component::Theme& theme = component::Theme::global(app);
    auto weak = cx.weak_entity();
    auto row = platform::div()
                   .id("menu-bar")
                   .flex_row()
                   .items(platform::Align::center)
                   .h(px(height))
                   .flex_shrink(0)
                   .bg(theme.colors.background)
                   .text_color(theme.colors.foreground)
                   .text_size(13)
                   .border_color(theme.colors.border);
    row.style().border_bottom = 1;
    // The whole model is built only for a window that assistive technology reads.
    if (window.records_accessibility()) row = std::move(row).accessibility(menu_bar_accessibility(platform::app_menus(app)));
    for (const platform::Menu& menu : platform::app_menus(app)) {
        std::string name = menu.name;
        bool open = open_menu == name;
        auto title = platform::div()
                         .id(platform::ElementId("menu-title." + name))
                         .h(px(height))
                         .flex_row()
                         .items(platform::Align::center)
                         .on_mouse_down(platform::MouseButton::left,
                                        [weak, name](const platform::MouseDownEvent&, platform::Window& w, platform::App& a) {
                                            (void)weak.update(a, [&](MenuBar& b, Cx& c) {
                                                // A press on the open list's title closes it: the list may
                                                // have closed itself on this press already.
                                                if (b.open_menu == name || b.closed_by_press_ == name) {
                                                    // Used up by this press, without waiting for the
                                                    // deferred reset.
                                                    b.closed_by_press_.reset();
                                                    b.set_open_menu(std::nullopt, w, c);
                                                    return;
                                                }
                                                // Opened by pointer, so no item is selected, unlike
                                                // the openings by key.
                                                b.set_open_menu(name, w, c);
                                            });
                                        })
                         .child(AnyElement(name));
        title.style().padding_left = px(10);
        title.style().padding_right = px(10);
        if (open) title = std::move(title).bg(theme.colors.list_hover_background);
        popup::Popup item(platform::ElementId("menu." + name), AnyElement(std::move(title)));
        // Only the open title gets the popup content, and only while `list_` holds a list.
        if (open && list_) item = std::move(item).content(platform::view(*list_));
        row = std::move(row).child(std::move(item).into_element());
    }
    return AnyElement(std::move(row));
}

}  // namespace quorvel
