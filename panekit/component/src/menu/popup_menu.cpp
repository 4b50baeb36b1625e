/*
 * Implements the popup menu: building its rows, moving the selection by keyboard and pointer,
 * opening nested menus, and drawing. The selected index ties these together: hover, arrow keys and
 * clicks set it, confirm acts on it, and render shows a submenu only beside the selected row.
 * Prepaint callbacks store the bounds of the rows and of the column, which scrolling and submenu
 * placement read afterwards. A submenu holds a weak link to its parent, set when the parent
 * renders, and dismissal climbs that link until the whole chain is closed.
 */
#include "component/menu/popup_menu.hpp"

#include "menu/menu_placement.hpp"

#include "component/kbd.hpp"
#include "component/menu/menu_item.hpp"
#include "component/scroll/scrollable.hpp"
#include "component/styled.hpp"
#include "component/theme/theme.hpp"
#include "base/actions.hpp"
#include "base/popover_element.hpp"
#include "base/popup_element.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

#include <algorithm>

namespace component {

namespace {


// Besides limiting the column, this stands in for a submenu's width when place_submenus picks a
// side, which happens before the submenu is laid out.
constexpr float kDefaultMaxWidth = 500.0f;
constexpr float kMaxScrollHeight = 450.0f;
constexpr float kSubmenuMargin = 4.0f;

// `d` with `child` appended, unless there is none (an absent element takes no gap).
platform::Div add(platform::Div d, platform::AnyElement child) {
    if (child) d = std::move(d).child(std::move(child));
    return d;
}

// The corner is the one of the submenu that is pinned beside the row, so a pinned right corner
// means that the submenu extends to the left.
bool opens_left(MenuCorner side) { return side == MenuCorner::TopRight || side == MenuCorner::BottomRight; }
bool hangs_from_bottom(MenuCorner side) { return side == MenuCorner::BottomLeft || side == MenuCorner::BottomRight; }

}  // namespace

// Sizes other than Small share one height.
float menu_row_height(ComponentSize size) { return size.kind == ComponentSize::Kind::Small ? 20.0f : 26.0f; }

// ---- rows

PopupMenuItem PopupMenuItem::Item(std::string label) {
    PopupMenuItem row;
    row.kind = Kind::Item;
    row.label = std::move(label);
    return row;
}

PopupMenuItem PopupMenuItem::Separator() {
    PopupMenuItem row;
    row.kind = Kind::Separator;
    return row;
}

PopupMenuItem PopupMenuItem::Label(std::string label) {
    PopupMenuItem row;
    row.kind = Kind::Label;
    row.label = std::move(label);
    return row;
}

// The callback is called anew each time the row is drawn, and a null one leaves the row with just
// its icon and check mark.
PopupMenuItem PopupMenuItem::ElementItem(Render render) {
    PopupMenuItem row;
    row.kind = Kind::ElementItem;
    row.render = std::move(render);
    return row;
}

PopupMenuItem PopupMenuItem::Submenu(std::string label, platform::Entity<PopupMenu> menu) {
    PopupMenuItem row;
    row.kind = Kind::Submenu;
    row.label = std::move(label);
    row.menu = std::move(menu);
    return row;
}

PopupMenuItem PopupMenuItem::with_icon(Icon i) && {
    // Labels and separators ignore the icon, so a builder chain works on any kind of row.
    if (kind == Kind::Item || kind == Kind::ElementItem || kind == Kind::Submenu) icon = std::move(i);
    return std::move(*this);
}

PopupMenuItem PopupMenuItem::on_click(Handler f) && {
    // Kept behind a shared pointer so that confirm can hold on to the handler while it runs, even
    // if the row is replaced. Other kinds drop the handler.
    if (kind == Kind::Item || kind == Kind::ElementItem) handler = std::make_shared<const Handler>(std::move(f));
    return std::move(*this);
}

// Decides where the arrow keys may stop; labels, separators and disabled rows are passed over.
bool PopupMenuItem::selectable() const {
    return !disabled && (kind == Kind::Item || kind == Kind::ElementItem || kind == Kind::Submenu);
}

// ---- building

PopupMenu::PopupMenu(platform::App& app) : focus_handle(app) {}

platform::Entity<PopupMenu> PopupMenu::build(platform::Window& window, platform::App& app, Builder builder) {
    // The builder receives the menu by value and returns the finished one. Without a builder the
    // menu is simply empty.
    return app.new_entity<PopupMenu>([&](Context& cx) {
        PopupMenu menu(cx.app());
        return builder ? builder(std::move(menu), window, cx) : std::move(menu);
    });
}

PopupMenu PopupMenu::separator() && {
    // Drops a separator at the start or directly after another, so item, separator, separator,
    // item ends up with one line. One left at the end is skipped by render, since more rows may
    // still follow here.
    if (items.empty() || items.back().kind == PopupMenuItem::Kind::Separator) return std::move(*this);
    return std::move(*this).item(PopupMenuItem::Separator());
}

// The nested menu is built together with its parent, not when it is first opened. Its link to the
// parent is made later, in render.
PopupMenu PopupMenu::submenu(std::string text, platform::Window& window, Context& cx, Builder builder) && {
    auto nested = build(window, cx.app(), std::move(builder));
    return std::move(*this).item(PopupMenuItem::Submenu(std::move(text), std::move(nested)));
}

// ---- an open menu

void PopupMenu::set_previous_focus(std::optional<platform::FocusHandle> focus, platform::App& app) {
    // Passed down through all levels so that a dismissal starting in a nested menu also knows
    // where the focus goes. Submenus added after this call are not reached, so it belongs after
    // the build.
    previous_focus = focus;
    for (auto& row : items)
        if (row.kind == PopupMenuItem::Kind::Submenu && row.menu)
            row.menu->update(app, [&](PopupMenu& m, Context&) { m.set_previous_focus(focus, app); });
}

void PopupMenu::select_row(std::size_t index, Context& cx) {
    selected_index = index;
    scroll_to_row(index);
    cx.notify();
}

void PopupMenu::scroll_to_row(std::size_t index) {
    // Relies on bounds recorded by an earlier prepaint; before the first drawing there are none
    // and the offset stays as it is.
    if (!scrollable || index >= row_bounds_->size()) return;
    const platform::Bounds view = scroll_handle.bounds();
    const platform::Bounds row = (*row_bounds_)[index];
    // The offset grows more negative as the content scrolls down. With a view from 100 to 300 and
    // a row from 290 to 316, it drops by 16, just enough to show the whole row; a row already in
    // view changes nothing.
    platform::Point offset = scroll_handle.offset();
    if (index == 0) offset.y = 0;  // the column's own top padding shows too
    else if (row.top() < view.top()) offset.y += view.top() - row.top();
    else if (row.bottom() > view.bottom()) offset.y -= row.bottom() - view.bottom();
    scroll_handle.set_offset(offset);
}

void PopupMenu::select_up(platform::Window&, Context& cx) {
    if (items.empty()) return;
    std::optional<std::size_t> next;
    // Starts just above the selection; the min keeps a stale index inside the list if rows have
    // gone. With A, separator, B and B selected, the separator is passed over and A is chosen.
    if (selected_index)
        for (std::size_t i = std::min(*selected_index, items.size()); i-- > 0;)
            if (items[i].selectable()) {
                next = i;
                break;
            }
    // Nothing selectable above, or no selection yet, wraps to the last selectable row.
    if (!next)
        for (std::size_t i = items.size(); i-- > 0;)
            if (items[i].selectable()) {
                next = i;
                break;
            }
    // If no row is selectable this falls back to row 0, which is harmless because confirm checks
    // the row again.
    const std::size_t target = next.value_or(0);
    if (selected_index == target) return;
    select_row(target, cx);
}

void PopupMenu::select_down(platform::Window&, Context& cx) {
    if (items.empty()) return;
    std::size_t target = 0;
    // Without a selection the first press goes to row 0. Otherwise the search starts below the
    // selection and returns to row 0 when it runs out: with A, separator, B it goes from 0 to 2
    // and then back to 0.
    if (selected_index) {
        std::optional<std::size_t> next;
        for (std::size_t i = *selected_index + 1; i < items.size(); ++i)
            if (items[i].selectable()) {
                next = i;
                break;
            }
        // Wrapping would land on the row that is already selected, so there is nothing to redraw.
        if (!next && *selected_index == 0) return;
        target = next.value_or(0);
    }
    select_row(target, cx);
}

bool PopupMenu::select_left(platform::Window& window, Context& cx) {
    // Left enters the submenu if submenus open to the left, and otherwise clears the selection
    // inside it. The focus then returns to the parent if this menu was opened to the parent's
    // right. The result tells whether the key was used; a top menu without a submenu at the
    // selected row returns false, and render lets the key travel on.
    const bool did = opens_left(submenu_side) ? select_submenu(window, cx) : unselect_submenu(cx);
    if (!parent_side(cx.app())) focus_parent_menu(window, cx);
    return did || parent_menu.has_value();
}

bool PopupMenu::select_right(platform::Window& window, Context& cx) {
    // Mirror image of select_left: right leads back to the parent only when the parent opens its
    // submenus to the left.
    const bool did = opens_left(submenu_side) ? unselect_submenu(cx) : select_submenu(window, cx);
    if (parent_side(cx.app())) focus_parent_menu(window, cx);
    return did || parent_menu.has_value();
}

bool PopupMenu::select_submenu(platform::Window& window, Context& cx) {
    // The index may be stale if the rows were replaced since it was set, so it is checked before
    // use.
    if (!selected_index || *selected_index >= items.size()) return false;
    PopupMenuItem& row = items[*selected_index];
    // A disabled submenu row may be hovered, but it does not open.
    if (row.kind != PopupMenuItem::Kind::Submenu || !row.menu || row.disabled) return false;
    row.menu->update(cx.app(), [&](PopupMenu& sub, Context& sub_cx) {
        // The submenu's first row is selected before the focus moves, so the next arrow key
        // continues from there. This menu keeps its own selection, because the submenu is drawn
        // only while its row is selected.
        if (sub.selected_index != std::size_t{0} && !sub.items.empty()) sub.select_row(0, sub_cx);
        window.focus(sub.focus_handle);
    });
    cx.notify();
    return true;
}

bool PopupMenu::unselect_submenu(Context& cx) {
    if (!selected_index || *selected_index >= items.size()) return false;
    PopupMenuItem& row = items[*selected_index];
    if (row.kind != PopupMenuItem::Kind::Submenu || !row.menu) return false;
    // Clears just the selection inside the submenu. It stays visible, since the selection of this
    // menu is untouched.
    row.menu->update(cx.app(), [](PopupMenu& sub, Context& sub_cx) {
        sub.selected_index.reset();
        sub_cx.notify();
    });
    return true;
}

void PopupMenu::focus_parent_menu(platform::Window& window, Context& cx) {
    if (!parent_menu) return;
    // Checked before anything is cleared, so a menu whose parent is gone keeps its selection and
    // focus.
    auto parent = parent_menu->upgrade();
    if (!parent) return;
    selected_index.reset();
    cx.notify();
    (void)parent_menu->update(cx.app(), [&](PopupMenu& p, Context& p_cx) {
        window.focus(p.focus_handle);
        p_cx.notify();
    });
}

// A top menu or a lost parent counts as false, the same as a parent that opens to the right.
// Callers can rely on that because focus_parent_menu then does nothing.
bool PopupMenu::parent_side(const platform::App& app) const {
    if (!parent_menu) return false;
    auto parent = parent_menu->upgrade();
    return parent && opens_left(parent->read(app).submenu_side);
}

void PopupMenu::confirm(platform::Window& window, Context& cx) {
    if (!selected_index || *selected_index >= items.size()) return;
    const PopupMenuItem& row = items[*selected_index];
    // Confirming a submenu row, a label or a disabled row returns here and leaves the menu open.
    if (row.disabled || (row.kind != PopupMenuItem::Kind::Item && row.kind != PopupMenuItem::Kind::ElementItem)) return;
    // A handler takes precedence over an action, and a row with neither still closes the menu.
    if (row.handler) {
        auto handler = row.handler;  // the handler may rebuild the rows
        (*handler)(platform::ClickEvent{}, window, cx.app());
    } else if (row.action) {
        // Cloned because dispatching may change the rows, and with them the action stored in this
        // one.
        auto action = row.action->boxed_clone();
        dispatch_confirm_action(*action, window, cx);
    }
    dismiss(window, cx);
}

void PopupMenu::dispatch_confirm_action(const platform::Action& action, platform::Window& window, Context&) {
    // The focus moves first so that the action starts from the element it is meant for rather than
    // from the menu. The dismissal that follows then finds the focus elsewhere and leaves it
    // there.
    if (action_context) window.focus(*action_context);
    window.dispatch_action(action);
}

void PopupMenu::dismiss(platform::Window& window, Context& cx) {
    selected_index.reset();
    // The context menu and the dropdown subscribe to this event to drop their open state.
    cx.emit(base::DismissEvent{});
    cx.notify();
    // The focus is handed back only if it is still in this menu or nowhere. If a handler has just
    // focused something else, say an input field, it stays there.
    if (!window.focused() || focus_handle.contains_focused(window)) {
        if (previous_focus) window.focus(*previous_focus);
        else if (action_context) window.focus(*action_context);
    }
    // Closing a nested menu closes its ancestors too. Each level emits its own event, which
    // matters because owners listen to the outermost menu.
    if (parent_menu)
        (void)parent_menu->update(cx.app(), [&](PopupMenu& p, Context& p_cx) { p.dismiss(window, p_cx); });
}

void PopupMenu::on_mouse_down_out(const platform::MouseDownEvent& event, platform::Window& window, Context& cx) {
    // A press on the parent is outside this menu but belongs to the parent's rows. The right and
    // bottom edges are excluded: with left 10 and width 100, x = 10 is inside and x = 110 is not.
    if (parent_menu) {
        if (auto parent = parent_menu->upgrade()) {
            const platform::Bounds b = parent->read(cx.app()).bounds;
            const platform::Point p = event.position;
            if (p.x >= b.left() && p.x < b.right() && p.y >= b.top() && p.y < b.bottom()) return;
        }
    }
    // With a submenu open, the press may be on that submenu, which also lies outside these bounds.
    // The submenu judges the press itself, and if it dismisses, this menu is closed through the
    // parent link.
    if (selected_index && *selected_index < items.size()) {
        const PopupMenuItem& row = items[*selected_index];
        if (row.kind == PopupMenuItem::Kind::Submenu && row.menu && !row.disabled) return;
    }
    dismiss(window, cx);
}

// ---- drawing

void PopupMenu::place_submenus(const platform::Window& window) {
    const platform::Size win = window.viewport_size();
    // Uses the bounds stored by the last prepaint. With a window 1000 wide and the default width
    // of 500, a menu at 600 would need 1100, so submenus go left; at 400 it needs 900 and they go
    // right.
    const bool right = bounds.left() + max_width.value_or(kDefaultMaxWidth) > win.width;
    const bool down = bounds.bottom() > win.height;
    submenu_side = down ? (right ? MenuCorner::BottomRight : MenuCorner::BottomLeft)
                        : (right ? MenuCorner::TopRight : MenuCorner::TopLeft);
    // render_submenu_layer adds 8 to this. For a menu 200 wide the submenu starts at the row's
    // left edge plus 200, or, when opening left, ends 8 before that edge.
    submenu_offset = right ? -16.0f : bounds.size.width - 8.0f;
}

platform::AnyElement PopupMenu::render_icon(bool shown, bool check_here, const std::optional<Icon>& icon) {
    // An icon column is all or nothing: if it is shown, a row without an icon gets a blank one of
    // the same size so that labels line up. A row's own icon wins over the check mark.
    if (!shown) return platform::AnyElement();
    Icon i = icon ? *icon : check_here ? Icon::build(IconName::Check) : Icon();
    return std::move(i).size(ComponentSize::Small()).into_element();
}

platform::AnyElement PopupMenu::key_hint(const platform::Action& action, platform::Window& window) const {
    std::optional<Kbd> kbd;
    // Looks for the key where the action would land: the action context if set, otherwise the
    // element that had the focus before. If that yields nothing, a binding without context will
    // do, and with none at all the caller appends nothing.
    if (action_context) kbd = Kbd::binding_for_action_in(action, *action_context, window);
    else if (previous_focus) kbd = Kbd::binding_for_action_in(action, *previous_focus, window);
    if (!kbd) kbd = Kbd::binding_for_action(action, std::nullopt, window);
    if (!kbd) return platform::AnyElement();
    // Takes off the key's frame, padding and background so that it reads as plain text within the
    // row.
    platform::StyleRefinement flat;
    flat.border_top = flat.border_right = flat.border_bottom = flat.border_left = 0.0f;
    flat.padding_top = flat.padding_right = flat.padding_bottom = flat.padding_left = platform::px(0);
    flat.background = platform::Background(platform::transparent_black());
    return std::move(*kbd).style(std::move(flat)).into_element();
}

platform::AnyElement PopupMenu::render_submenu_layer(std::size_t index, const platform::Entity<PopupMenu>& submenu,
                                                     platform::Window& window) {
    // Beside the row as drawn last frame: the row's content edge moved by the
    // offset, raised a little at the top so the first rows line up, or hung
    // from the row's bottom when the menu sits low in the window.
    const platform::Bounds row = index < row_bounds_->size() ? (*row_bounds_)[index] : bounds;
    // With a rem of 16 the rise is 4 pixels, which equals the column's own padding of a quarter
    // rem.
    const float rise = 0.25f * window.rem_size();
    platform::Point at{row.left() + 8.0f + submenu_offset, hangs_from_bottom(submenu_side) ? row.bottom() + rise
                                                                                           : row.top() - rise};
    auto placed = popup::Positioner()
                      .at_point(at, menu_placement::anchor_of(submenu_side))
                      .margin(kSubmenuMargin)
                      .child(platform::div().id("submenu").child(platform::view(submenu)));
    // One above this menu's layer, so the submenu covers its parent. It matches the priority the
    // submenu is given in render, and deeper levels keep climbing.
    return platform::deferred(platform::AnyElement(std::move(placed))).priority(static_cast<int>(layer_priority) + 1);
}

platform::AnyElement PopupMenu::render_item(std::size_t index, bool icon_column, float radius, platform::Window& window,
                                            Context& cx) {
    const Theme& theme = Theme::global(cx.app());
    const PopupMenuItem& row = items[index];
    const float rem = window.rem_size();
    const float height = menu_row_height(size);
    const bool is_selected = selected_index == index;
    // Labels and separators are drawn as disabled, which denies them highlight and click handling.
    const bool disabled = row.disabled || row.kind == PopupMenuItem::Kind::Label ||
                          row.kind == PopupMenuItem::Kind::Separator;
    const bool is_submenu = row.kind == PopupMenuItem::Kind::Submenu;
    auto weak = cx.weak_entity();

    platform::StyleRefinement look;
    look.text.font_size = 0.875f * rem;
    look.corner_radii = platform::Corners<float>::all(radius);
    look.padding_top = look.padding_bottom = platform::px(0);
    look.padding_left = look.padding_right = platform::px(8);
    look.align_items = platform::Align::center;
    look.flex_shrink = 0.0f;  // a height-limited column scrolls its rows, it does not squeeze them

    // The prepaint callback below writes into the same list through this shared pointer, without
    // having to update the menu.
    auto records = row_bounds_;
    // The group name includes the menu's entity id, so hovering row 2 here does not light up row 2
    // of a parent or submenu.
    MenuItemElement element = MenuItemElement(platform::ElementId(index),
                                              std::to_string(cx.entity_id().value) + ":item-" + std::to_string(index))
                                  .disabled(disabled)
                                  .selected(is_selected)
                                  .on_hover([weak, index, is_submenu](bool hovered, platform::Window&, platform::App& app) {
                                      (void)weak.update(app, [&](PopupMenu& m, Context& m_cx) {
                                          // A row clears the selection on leaving only if it still
                                          // holds it: when the pointer goes from row 1 to row 2
                                          // and the entry is reported first, leaving row 1 must
                                          // not undo it. A submenu row stays selected, or its
                                          // submenu would vanish while the pointer is on the way
                                          // there.
                                          if (hovered) m.selected_index = index;
                                          else if (!is_submenu && m.selected_index == index) m.selected_index.reset();
                                          m_cx.notify();
                                      });
                                  });

    auto check_icon = [] { return Icon::build(IconName::Check).size(ComponentSize::Small()).into_element(); };
    auto row_box = [] { return platform::div().flex_row().items(platform::Align::center); };

    switch (row.kind) {
        case PopupMenuItem::Kind::Item: {
            // A plain item has a fixed height, while the element and submenu rows below take it as
            // a minimum and can grow with their content.
            look.height = platform::px(height);
            look.gap_x = platform::rems(0.25f);
            platform::Div inner = row_box().flex_grow().gap(platform::rems(0.75f)).justify(platform::Justify::space_between);
            const bool check_after = row.checked && check_right;
            // In a link row the check mark comes before the label, because the link icon takes the
            // right end.
            if (row.is_link && external_link_icon) {
                if (check_after) inner = std::move(inner).child(check_icon());
                inner = std::move(inner).child(
                    row_box().flex_grow().gap(platform::rems(0.375f)).justify(platform::Justify::space_between)
                        .child(platform::AnyElement(row.label))
                        .child(Icon::build(IconName::ExternalLink).color(theme.colors.muted_foreground).into_element()));
            } else {
                inner = std::move(inner).child(platform::AnyElement(row.label));
                if (check_after) inner = std::move(inner).child(check_icon());
            }
            // An explicit key text replaces the looked-up one, and an empty text suppresses the
            // hint altogether.
            if (row.keys) {
                if (!row.keys->empty())
                    inner = std::move(inner).child(
                        platform::div().text_color(theme.colors.muted_foreground).child(platform::AnyElement(*row.keys)));
            } else if (row.action) {
                inner = add(std::move(inner), key_hint(*row.action, window));
            }
            if (icon_column) element = std::move(element).child(render_icon(true, row.checked && !check_right, row.icon));
            element = std::move(element).child(platform::AnyElement(std::move(inner)));
            break;
        }
        case PopupMenuItem::Kind::ElementItem: {
            platform::Div inner = row_box().flex_grow().flex_shrink(1).min_h(platform::px(height)).gap(platform::rems(0.25f));
            inner = add(std::move(inner), render_icon(icon_column, row.checked && !check_right, row.icon));
            if (row.render) inner = std::move(inner).child(row.render(window, cx.app()));
            if (row.checked && check_right)
                inner = std::move(inner).child(platform::AnyElement(
                    platform::div().style([](platform::StyleRefinement& s) { s.margin_left = platform::rems(0.75f); })
                        .child(check_icon())));
            element = std::move(element).child(platform::AnyElement(std::move(inner)));
            break;
        }
        case PopupMenuItem::Kind::Submenu: {
            look.align_items = platform::Align::start;
            platform::Div inner = row_box().size_full().min_h(platform::px(height)).gap(platform::rems(0.25f));
            inner = add(std::move(inner), render_icon(icon_column, false, row.icon))
                        .child(platform::AnyElement(
                            row_box().flex_grow().gap(platform::rems(0.5f)).justify(platform::Justify::space_between)
                                .child(platform::AnyElement(row.label))
                                .child(Icon::build(IconName::ChevronRight).color(theme.colors.muted_foreground)
                                           .into_element())));
            element = std::move(element).child(platform::AnyElement(std::move(inner)));
            // Selecting the row is all it takes to show the submenu, whether by hovering or by
            // keyboard. A disabled row can be selected by hovering but shows none.
            if (is_selected && !row.disabled && row.menu)
                element = std::move(element).child(render_submenu_layer(index, *row.menu, window));
            break;
        }
        case PopupMenuItem::Kind::Label: {
            element = std::move(element).child(platform::AnyElement(
                add(row_box().gap(platform::rems(0.25f)).cursor(platform::CursorStyle::arrow),
                    render_icon(icon_column, false, std::nullopt))
                    .child(platform::AnyElement(platform::div().flex_grow().child(platform::AnyElement(row.label))))));
            break;
        }
        case PopupMenuItem::Kind::Separator: {
            // The line is the bottom border of an otherwise empty row. The negative side margins
            // cancel the column's padding, so it runs from edge to edge.
            look.height = platform::Length{};
            look.padding_top = look.padding_bottom = look.padding_left = look.padding_right = platform::px(0);
            look.margin_top = look.margin_bottom = platform::rems(0.125f);
            look.margin_left = look.margin_right = platform::rems(-0.25f);
            look.border_bottom = 2.0f;
            look.border_color = theme.colors.border;
            break;
        }
    }

    // Submenu rows get no click handler; they open by selection and a click does not close the
    // menu.
    const bool clickable = !row.disabled && (row.kind == PopupMenuItem::Kind::Item || row.kind == PopupMenuItem::Kind::ElementItem);
    if (clickable)
        element = std::move(element).on_click([weak, index](const platform::ClickEvent&, platform::Window& w, platform::App& app) {
            w.stop_propagation();
            (void)weak.update(app, [&](PopupMenu& m, Context& m_cx) {
                // confirm acts on the selected row, so the clicked row must be selected first.
                m.selected_index = index;
                m.confirm(w, m_cx);
            });
        });

    // The row's bounds for keyboard scrolling and submenu placement.
    return std::move(element)
        .style(std::move(look))
        .on_prepaint([records, index](platform::Bounds b, platform::Window&, platform::App&) {
            if (records->size() <= index) records->resize(index + 1);
            (*records)[index] = b;
        })
        .into_element();
}

std::optional<platform::Bounds> PopupMenu::drawn_row(std::size_t index) const {
    // The list is sized before the rows are painted, so an entry without width stands for a row
    // that has not been drawn yet.
    if (index >= row_bounds_->size() || (*row_bounds_)[index].size.width <= 0) return std::nullopt;
    return (*row_bounds_)[index];
}

platform::AnyElement PopupMenu::render(platform::Window& window, Context& cx) {
    const Theme& theme = Theme::global(cx.app());
    // Comes before the rows, because render_item reads the side and offset chosen here.
    place_submenus(window);

    // Submenus learn their parent once, on the parent's first frame.
    auto self = cx.weak_entity();
    for (auto& row : items)
        if (row.kind == PopupMenuItem::Kind::Submenu && row.menu)
            row.menu->update(cx.app(), [&](PopupMenu& sub, Context&) {
                if (sub.parent_menu) return;
                sub.parent_menu = self;
                sub.layer_priority = layer_priority + 1;
            });

    // One row with an icon reserves the column for all rows. Check marks count only when they are
    // drawn on the left.
    bool icon_column = false;
    for (const auto& row : items) {
        if (row.icon) icon_column = true;
        if (!check_right && row.checked &&
            (row.kind == PopupMenuItem::Kind::Item || row.kind == PopupMenuItem::Kind::ElementItem))
            icon_column = true;
    }
    float radius = std::min(theme.radius, 8.0f);
    if (size.kind == ComponentSize::Kind::Small) radius /= 2;

    platform::Div column = platform::div().id("items").flex_col().style([&](platform::StyleRefinement& s) {
        s.padding_top = s.padding_right = s.padding_bottom = s.padding_left = platform::rems(0.25f);
        s.gap_y = platform::rems(0.125f);
        s.min_width = min_width ? platform::px(*min_width) : platform::rems(8);
        s.max_width = platform::px(max_width.value_or(kDefaultMaxWidth));
    });
    if (scrollable) {
        // Without a set height, half the window is used up to the cap: a window 800 high allows
        // 400 pixels, one 1000 high allows 450 rather than 500.
        const float limit = max_height.value_or(std::min(window.viewport_size().height / 2, kMaxScrollHeight));
        column = std::move(column).max_h(platform::px(limit)).overflow_y_scroll().track_scroll(scroll_handle);
    }
    // Also drops the bounds of rows that no longer exist, so scrolling and placement cannot pick
    // them up.
    row_bounds_->resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Completes the rule in separator(): a line with nothing below it is not drawn.
        if (i + 1 == items.size() && items[i].kind == PopupMenuItem::Kind::Separator) break;
        column = std::move(column).child(render_item(i, icon_column, radius, window, cx));
    }
    // Stores the bounds without a notify, as asking for a redraw from every prepaint would keep
    // the menu drawing forever.
    column = std::move(column).on_prepaint([self](platform::Bounds b, platform::Window&, platform::App& app) {
        (void)self.update(app, [&](PopupMenu& m, Context&) { m.bounds = b; });
    });

    // Turns a method call into an action handler. The menu is held weakly, so a handler that
    // outlives it does nothing.
    auto act = [self](auto f) {
        return [self, f](const auto&, platform::Window& w, platform::App& app) {
            (void)self.update(app, [&](PopupMenu& m, Context& m_cx) { f(m, w, m_cx, app); });
        };
    };
    // Tracking the focus handle ties these key actions to the menu, which is why opening a menu or
    // submenu has to move the focus into it.
    platform::Div root =
        platform::div()
            .id("popup-menu")
            .key_context("PopupMenu")
            .track_focus(focus_handle)
            .flex_col()
            .block_mouse()
            .whitespace_nowrap()
            .on_action<ui::Confirm>(act([](PopupMenu& m, platform::Window& w, Context& c, platform::App&) { m.confirm(w, c); }))
            .on_action<ui::Cancel>(act([](PopupMenu& m, platform::Window& w, Context& c, platform::App&) { m.dismiss(w, c); }))
            .on_action<ui::SelectUp>(act([](PopupMenu& m, platform::Window& w, Context& c, platform::App&) { m.select_up(w, c); }))
            .on_action<ui::SelectDown>(
                act([](PopupMenu& m, platform::Window& w, Context& c, platform::App&) { m.select_down(w, c); }))
            .on_action<ui::SelectLeft>(act([](PopupMenu& m, platform::Window& w, Context& c, platform::App& app) {
                // An arrow key that the menu had no use for is passed on to whatever encloses it.
                if (!m.select_left(w, c)) app.propagate();
            }))
            .on_action<ui::SelectRight>(act([](PopupMenu& m, platform::Window& w, Context& c, platform::App& app) {
                if (!m.select_right(w, c)) app.propagate();
            }))
            .on_mouse_down_out([self](const platform::MouseDownEvent& e, platform::Window& w, platform::App& app) {
                (void)self.update(app, [&](PopupMenu& m, Context& c) { m.on_mouse_down_out(e, w, c); });
            });
    root = ThemeStyled::popover_style(std::move(root), cx.app()).text_color(theme.colors.popover_foreground);
    root = std::move(root).child(platform::AnyElement(std::move(column)));
    // The scrollbar is attached to the root rather than the column, so it stays in place while the
    // rows move.
    if (scrollable) root = ScrollableElement::scrollbar(std::move(root), scroll_handle, ScrollAxis::Vertical);
    return platform::AnyElement(std::move(root));
}

}  // namespace component
