/*
 * Draws a row as two nested boxes: the inner one lays out icon and label, the outer one carries
 * the id, backgrounds, handlers and tooltip. Rendering uses the item up, so its handlers are moved
 * out rather than copied. Parts that were not given are left off; the extra wrapping comes after
 * the tooltip, and the context menu goes around the whole.
 */
#include "sidebar/sidebar_list_item.hpp"

#include "component/icon.hpp"
#include "component/menu/context_menu.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "paths/paths.hpp"
#include "platform/window.hpp"
#include "sidebar/ellipsis_text.hpp"
#include "sidebar/sidebar_icon.hpp"

namespace quorvel {

using platform::px;

platform::AnyElement SidebarListItem::render(platform::Window& window, platform::App& app) && {
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    // Text, icon and gap scale with the window's rem: at 16 the text is 14 px and the gap 8 px.
    float rem = window.rem_size();
    auto icon = sidebar_icon(icon_, accent_ ? accent_color() : c.muted_foreground, rem);
    // The zero minimum width lets the label become narrower than its text, which the ellipsis
    // needs.
    auto label = platform::div()
                     .flex_grow(1)
                     .min_w(px(0))
                     .overflow_hidden()
                     .whitespace_nowrap()
                     .text_size(0.875f * rem)
                     .child(ellipsis_text(label_));
    auto inner = platform::div()
                     .flex_row()
                     .items(platform::Align::center)
                     .gap(px(0.5f * rem))
                     .min_h(px(32))
                     .child(std::move(icon))
                     .child(platform::AnyElement(std::move(label)));
    inner.style().padding_top = inner.style().padding_bottom = px(3);
    inner.style().padding_left = px(12);
    inner.style().padding_right = px(0.5f * rem);
    // A row keeps its height in a short list: the list scrolls instead.
    auto row = platform::div()
                   .id(id_)
                   .flex_shrink(0)
                   .rounded(8)
                   .hover([bg = c.list_hover_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                   .child(platform::AnyElement(std::move(inner)));
    row.style().margin_left = row.style().margin_right = px(8);
    if (selected_) row = std::move(row).bg(c.list_active_background);
    if (on_click_) row = std::move(row).on_click(std::move(on_click_));
    if (on_mouse_down_) row = std::move(row).on_mouse_down(platform::MouseButton::left, std::move(on_mouse_down_));
    if (tooltip_) row = component::managed_tooltip_with_placement(std::move(row), std::nullopt, component::Tooltip::text_builder(*tooltip_));
    if (wrap_) row = wrap_(std::move(row));
    // The menu shares the row's id, so the id is copied into the row above, not moved.
    if (context_menu_) return component::ContextMenu(std::move(row), id_).menu(std::move(context_menu_)).into_element();
    return platform::AnyElement(std::move(row));
}

}  // namespace quorvel
