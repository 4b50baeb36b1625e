/*
 * Gives popup menus in the editor their common behaviour: actions are sorted into menu keys and
 * carried out on the list or through callbacks, the menu's corner is worked out from the last
 * drawn cursor, and rows and the floating box get their look. An action that is no menu key is
 * propagated, so the editor can act on it.
 */
#include "menu_support.hpp"

#include "base/input/actions.hpp"
#include "component/theme/theme.hpp"
#include "platform/anchored.hpp"
#include "platform/deferred.hpp"

namespace component::menu_support {

MenuKey menu_key(const platform::Action& action) {
    // An Enter that is not primary matches none of the casts below either, so it ends as None and
    // is propagated by handle_menu_key.
    if (input::Enter::is_primary(action)) return MenuKey::Confirm;
    if (dynamic_cast<const input::Escape*>(&action)) return MenuKey::Cancel;
    if (dynamic_cast<const input::MoveUp*>(&action)) return MenuKey::Prev;
    if (dynamic_cast<const input::MoveDown*>(&action)) return MenuKey::Next;
    return MenuKey::None;
}

bool handle_menu_key(const platform::Action& action, const platform::Entity<ListState>& list, platform::Window& window,
                     platform::App& app, const std::function<void()>& confirm, const std::function<void()>& cancel) {
    switch (menu_key(action)) {
        case MenuKey::Confirm: confirm(); return true;
        case MenuKey::Cancel: cancel(); return true;
        case MenuKey::Prev:
            list.update(app, [&](ListState& l, ListState::Cx& lcx) { l.on_action_select_prev(window, lcx); });
            return true;
        case MenuKey::Next:
            list.update(app, [&](ListState& l, ListState::Cx& lcx) { l.on_action_select_next(window, lcx); });
            return true;
        case MenuKey::None: break;
    }
    // Not the menu's: the editor's own handling goes on.
    app.propagate();
    return false;
}

std::optional<platform::Point> menu_origin(const EditorState& state) {
    const auto& layout = state.view.last_layout;
    if (!layout || !layout->cursor_bounds) return std::nullopt;
    // The cursor is drawn 0.85 line heights tall, centred in its line, in
    // window coordinates with the scroll offset already applied.
    const float lh = layout->line_height;
    const platform::Bounds& c = *layout->cursor_bounds;
    // For a line height of 20 the cursor is 17 tall with 1.5 above it, so a cursor at y 101.5
    // gives a line top of 100 and a menu at y 124.
    const float line_top = c.origin.y - (lh - 0.85f * lh) / 2;
    return platform::Point{c.origin.x - 4, line_top + lh + 4};
}

// ix doubles as the element id, so it must differ between the rows of one list.
platform::Div menu_row(std::size_t ix, bool selected, const platform::Window& window, const platform::App& app) {
    const Theme& theme = Theme::global(app);
    const float text = 0.75f * window.rem_size();
    platform::Div row = platform::div()
                            .id(platform::ElementId(ix))
                            .flex_row()
                            .items(platform::Align::center)
                            .p(platform::rems(0.25f))
                            .gap(platform::rems(0.5f))
                            .text_size(text)
                            .line_height(platform::LineHeight{text, false})
                            .whitespace_nowrap()  // rows share one height: a wrapped label would overlap the next
                            .rounded(theme.radius / 2);
    if (selected) {
        row = std::move(row)
                  .bg(theme.tokens.accent_background.background)
                  .text_color(theme.colors.accent_foreground);
    } else {
        // Only an unselected row gets a hover colour, so the selected one keeps its accent under
        // the pointer.
        platform::Hsla hover = theme.colors.accent_background.opacity(0.8f);
        row = std::move(row).hover([hover](platform::StyleRefinement& s) { s.background = platform::Background(hover); });
    }
    return row;
}

platform::AnyElement place_at(platform::Point origin, platform::AnyElement content) {
    // AnchorFit::none leaves the box at the given point even where it would run past the window's
    // edge.
    return platform::AnyElement(platform::deferred(platform::AnyElement(
        platform::anchored().position(origin).fit(platform::AnchorFit::none).child(std::move(content)))));
}

}  // namespace component::menu_support
