/*
 * Draws a menu as a plain column of rows, with submenu items indented in place under their title.
 * `menu_dropdown` walks the items once from top to bottom; for each action it asks
 * `menu_item_hint` for the keys and `item_row` for the clickable row. The set of hints already
 * shown and the row index run through the whole walk, submenus included, so the order of the walk
 * decides which of two items shows shared keys. A click hands the item's action to the caller's
 * `choose`; nothing is dispatched here.
 */
#include "menu/menu_dropdown.hpp"

#include <set>

#include "component/theme/theme.hpp"
#include "org_core/keymap_utils.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

// Looks up the action's bindings, then matches each one's keystrokes again at `focus` and accepts
// it only if the first match is this action. If an action has keys A and B and A goes first to
// another action there, A is skipped and B is shown.
std::string menu_key_hint(const platform::App& app, const platform::Action& action,
                          const std::vector<platform::KeyContext>& focus) {
    // `keymap()` is called on a non-const `App`; the keymap is only read here.
    const platform::Keymap& keymap = const_cast<platform::App&>(app).keymap();
    for (const platform::KeyBinding* binding : keymap.bindings_for_action(action)) {
        const platform::KeyMatch match = keymap.match(binding->keystrokes, focus);
        if (match.bindings.empty()) continue;
        const platform::KeyBinding* first = match.bindings.front();
        if (first->action && first->action->equals(action))
            return keymap_utils::format_key_display(platform::keystrokes_to_string(binding->keystrokes));
    }
    return {};
}

// Takes action items only, as `item.action` is dereferenced without a test when `keys_of` is
// unset.
std::string menu_item_hint(const platform::App& app, const platform::MenuItem& item,
                           const std::vector<platform::KeyContext>& focus, std::set<std::string>& shown) {
    // Returns before `shown` is touched: these keys are neither hidden by an earlier item nor hide
    // those of a later one.
    if (item.keys_of) return menu_key_hint(app, *item.keys_of, focus);
    std::string hint = menu_key_hint(app, *item.action, focus);
    // A failed insert means the hint was shown before. Two items that both resolve to "Ctrl+T"
    // give "Ctrl+T" and then an empty hint.
    if (!hint.empty() && !shown.insert(hint).second) hint.clear();
    return hint;
}

namespace {

using Choose = std::function<void(const platform::Action&, platform::Window&, platform::App&)>;

platform::Div padded(platform::Div d, float top, float right, float bottom, float left) {
    d.style().padding_top = px(top);
    d.style().padding_right = px(right);
    d.style().padding_bottom = px(bottom);
    d.style().padding_left = px(left);
    return d;
}

// `index` makes the element id and must differ between the rows of one list. `indent` adds to the
// left padding only: 14 for a submenu item gives 24 px, with the right edge unchanged.
AnyElement item_row(const platform::MenuItem& item, float indent, const component::Theme& theme, std::string hint,
                    const Choose& choose, std::size_t index) {
    // The click handler captures this and a copy of `choose`, not a reference to `item`.
    auto action = item.action;
    auto hover = theme.colors.list_hover_background;
    return AnyElement(padded(platform::div(), 3, 10, 3, 10 + indent)
                          .id(platform::ElementId("menu-item-" + std::to_string(index)))
                          .flex_row()
                          .justify(platform::Justify::space_between)
                          .gap(px(24))
                          .hover([hover](platform::StyleRefinement& s) { s.background = platform::Background(hover); })
                          .on_click([action, choose](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                              choose(*action, w, a);
                          })
                          .child(AnyElement(item.label))
                          .child(platform::div()
                                     .text_color(theme.colors.muted_foreground)
                                     .child(AnyElement(std::move(hint)))));
}

AnyElement rule(const component::Theme& theme) {
    platform::Div d = platform::div().h(px(1)).bg(theme.colors.border);
    d.style().margin_top = px(3);
    d.style().margin_bottom = px(3);
    return AnyElement(std::move(d));
}

}  // namespace

AnyElement menu_dropdown(const platform::Menu& menu, platform::App& app, const std::vector<platform::KeyContext>& focus,
                         Choose choose) {
    const component::Theme& theme = component::Theme::global(app);
    auto list = padded(platform::div(), 4, 0, 4, 0)
                    .id(platform::ElementId("menu-dropdown"))
                    .flex_col()
                    .min_w(px(200))
                    .bg(theme.colors.background)
                    .text_color(theme.colors.foreground)
                    .border(1)
                    .border_color(theme.colors.border)
                    .rounded(6)
                    .text_size(13);
    std::size_t index = 0;
    // Keys shared by two commands (one acting in tables, one on headings) are
    // shown beside the first of them only.
    std::set<std::string> shown;
    // `index` advances for action rows only: New, a separator, then Export with two items give ids
    // 0, 1 and 2.
    auto row = [&](const platform::MenuItem& item, float indent) {
        return item_row(item, indent, theme, menu_item_hint(app, item, focus, shown), choose, index++);
    };
    for (const platform::MenuItem& item : menu.items) {
        switch (item.kind) {
            case platform::MenuItem::Kind::separator: list = std::move(list).child(rule(theme)); break;
            case platform::MenuItem::Kind::action:
                list = std::move(list).child(row(item, 0));
                break;
            case platform::MenuItem::Kind::submenu:
                list = std::move(list).child(
                    padded(platform::div(), 3, 10, 3, 10).child(AnyElement(item.label + " ▸")));
                // One level only: separators and further submenus inside a submenu are not drawn.
                for (const platform::MenuItem& sub : item.items)
                    if (sub.kind == platform::MenuItem::Kind::action)
                        list = std::move(list).child(row(sub, 14));
                break;
        }
    }
    return AnyElement(std::move(list));
}

}  // namespace quorvel
