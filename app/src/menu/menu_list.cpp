/*
 * Builds the popup form of a menu in two passes that must agree. `menu_hints` walks the menu and
 * gives one hint for each action item, in order; `menu_list` returns a builder that walks it again
 * through `fill`, taking the hints by position. Separators and submenu titles have no entry in the
 * hints, so a change to which items count has to be made in both walks, or keys appear beside the
 * wrong items.
 */
#include "menu/menu_list.hpp"

#include <memory>
#include <set>

#include "org_core/keymap_utils.hpp"
#include "platform/app.hpp"
#include "platform/keymap.hpp"

namespace quorvel {

// Having a binding is not enough: the keys are matched at `focus`, and this action must come first
// among the results. The first binding to pass ends the search, so the order given by
// `bindings_for_action` decides which keys are shown.
std::string menu_key_hint(const platform::App& app, const platform::Action& action,
                          const std::vector<platform::KeyContext>& focus) {
    const platform::Keymap& keymap = const_cast<platform::App&>(app).keymap();
    for (const platform::KeyBinding* binding : keymap.bindings_for_action(action)) {
        const platform::KeyMatch match = keymap.match(binding->keystrokes, focus);
        // These keys reach nothing at `focus`, for instance when bound only in another context.
        if (match.bindings.empty()) continue;
        const platform::KeyBinding* first = match.bindings.front();
        if (first->action && first->action->equals(action))
            return keymap_utils::format_key_display(platform::keystrokes_to_string(binding->keystrokes));
    }
    return {};
}

// `shown` spans the menu and its submenus, so an item after a submenu can lose its hint to one
// inside it.
std::vector<std::string> menu_hints(const platform::Menu& menu, const platform::App& app,
                                    const std::vector<platform::KeyContext>& focus) {
    std::vector<std::string> out;
    std::set<std::string> shown;
    auto add = [&](const platform::MenuItem& item) {
        if (item.kind != platform::MenuItem::Kind::action) return;
        if (item.keys_of) {
            out.push_back(menu_key_hint(app, *item.keys_of, focus));
            return;
        }
        std::string hint = menu_key_hint(app, *item.action, focus);
        // The hint is emptied but still pushed, since dropping it would shift all later hints by
        // one.
        if (!hint.empty() && !shown.insert(hint).second) hint.clear();
        out.push_back(std::move(hint));
    };
    for (const platform::MenuItem& item : menu.items) {
        add(item);
        for (const platform::MenuItem& sub : item.items) add(sub);
    }
    return out;
}

namespace {

using component::PopupMenu;
using component::PopupMenuItem;

// Adds `items` to `m`, taking their hints from `hints` at `next`.
PopupMenu fill(PopupMenu m, const std::vector<platform::MenuItem>& items, const std::vector<std::string>& hints,
               std::size_t& next, platform::Window& window, PopupMenu::Context& cx) {
    for (const platform::MenuItem& item : items) {
        switch (item.kind) {
            case platform::MenuItem::Kind::separator: m = std::move(m).separator(); break;
            case platform::MenuItem::Kind::action: {
                // A list of hints that is too short leaves the remaining items without keys.
                std::string hint = next < hints.size() ? hints[next] : std::string();
                ++next;
                m = std::move(m).item(
                    PopupMenuItem::Item(item.label).with_action(item.action->boxed_clone()).with_keys(std::move(hint)));
                break;
            }
            case platform::MenuItem::Kind::submenu: {
                // The submenu builder owns copies of its items and hints, so it doesn't depend on
                // `item` or `hints` still existing when it runs.
                auto sub_items = std::make_shared<std::vector<platform::MenuItem>>(item.items);
                auto sub_hints = std::make_shared<std::vector<std::string>>();
                for (const platform::MenuItem& sub : item.items)
                    if (sub.kind == platform::MenuItem::Kind::action) {
                        // Takes the submenu's share now and moves `next` past it. For New, Export
                        // (HTML, PDF), Quit and hints a, b, c, d, the submenu gets b and c, and
                        // Quit gets d.
                        sub_hints->push_back(next < hints.size() ? hints[next] : std::string());
                        ++next;
                    }
                m = std::move(m).submenu(item.label, window, cx,
                                         [sub_items, sub_hints](PopupMenu s, platform::Window& w, PopupMenu::Context& c) {
                                             // The share is counted from its own start, on each
                                             // run of the builder.
                                             std::size_t at = 0;
                                             return fill(std::move(s), *sub_items, *sub_hints, at, w, c);
                                         });
                break;
            }
        }
    }
    return m;
}

}  // namespace

component::PopupMenu::Builder menu_list(const platform::Menu& menu, std::vector<std::string> hints) {
    // Copied and shared, so the builder can outlive `menu` and copies of it don't duplicate the
    // items.
    auto items = std::make_shared<std::vector<platform::MenuItem>>(menu.items);
    auto shared_hints = std::make_shared<std::vector<std::string>>(std::move(hints));
    return [items, shared_hints](PopupMenu m, platform::Window& window, PopupMenu::Context& cx) {
        // Starts at zero on each call, so that the builder can be run more than once.
        std::size_t next = 0;
        return fill(std::move(m), *items, *shared_hints, next, window, cx);
    };
}

}  // namespace quorvel
