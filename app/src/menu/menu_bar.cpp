#include "menu/menu_bar.hpp"

#include <set>

#include "menu/menu_accessibility.hpp"

#include "base/popup_element.hpp"
#include "component/theme/theme.hpp"
#include "menu/menu_dropdown.hpp"
#include "platform/div.hpp"
#include "platform/menu.hpp"
#include "platform/window.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

MenuBar MenuBar::make(Cx& cx) {
    MenuBar bar;
    bar.menus_observer_ = cx.observe_global<platform::AppMenus>([](MenuBar&, Cx& c) { c.notify(); });
    return bar;
}

void MenuBar::set_open_menu(std::optional<std::string> name, Cx& cx) {
    open_menu = std::move(name);
    escape_closes_ = {};
    if (open_menu) {
        auto weak = cx.weak_entity();
        escape_closes_ = cx.app().intercept_keystrokes([weak](const platform::Keystroke& k, platform::Window& w) {
            const auto& m = k.modifiers;
            if (k.key != "escape" || m.control || m.alt || m.shift || m.platform) return false;
            bool closed = false;
            (void)weak.update(w.app(), [&](MenuBar& b, Cx& c) {
                closed = b.open_menu.has_value();
                b.set_open_menu(std::nullopt, c);
                c.notify();
            });
            return closed;
        });
    }
    cx.notify();
}

std::string MenuBar::open_menu_hints(const platform::App& app, const std::vector<platform::KeyContext>& focus) const {
    std::string out;
    for (const platform::Menu& menu : platform::app_menus(app)) {
        if (menu.name != open_menu) continue;
        std::set<std::string> shown;
        auto add = [&](const platform::MenuItem& item) {
            if (item.kind == platform::MenuItem::Kind::action) out += menu_item_hint(app, item, focus, shown) + "|";
        };
        for (const platform::MenuItem& item : menu.items) {
            add(item);
            for (const platform::MenuItem& sub : item.items) add(sub);
        }
    }
    return out;
}

AnyElement MenuBar::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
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
                         .on_click([weak, name](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                             (void)weak.update(a, [&](MenuBar& b, Cx& c) {
                                 b.set_open_menu(b.open_menu == name ? std::nullopt : std::optional<std::string>(name), c);
                             });
                         })
                         .child(AnyElement(name));
        title.style().padding_left = px(10);
        title.style().padding_right = px(10);
        if (open) title = std::move(title).bg(theme.colors.list_hover_background);
        popup::Popup item(platform::ElementId("menu." + name), AnyElement(std::move(title)));
        if (open) {
            auto choose = [weak](const platform::Action& action, platform::Window& w, platform::App& a) {
                (void)weak.update(a, [](MenuBar& b, Cx& c) { b.set_open_menu(std::nullopt, c); });
                // The bar never takes the focus: the action goes to the element focused before.
                auto copy = std::shared_ptr<platform::Action>(action.boxed_clone());
                a.defer([&w, copy](platform::App&) { w.dispatch_action(*copy); });
            };
            auto list = platform::div()
                            .on_mouse_down_out([weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
                                // Clicks on the bar's titles toggle by themselves.
                                if (e.position.y < height) return;
                                (void)weak.update(a, [](MenuBar& b, Cx& c) { b.set_open_menu(std::nullopt, c); });
                            })
                            .child(menu_dropdown(menu, app, window.context_path(), choose));
            item = std::move(item).content(AnyElement(std::move(list)));
        }
        row = std::move(row).child(std::move(item).into_element());
    }
    return AnyElement(std::move(row));
}

}  // namespace quorvel
