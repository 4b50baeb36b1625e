/*
 * Builds the rows of a sidebar menu, with nested submenus. SidebarMenu::render gives each row an
 * id and the sidebar's collapsed flag, and SidebarMenuItem::render then calls itself for the
 * children of an open item. Whether an item is open is kept in the window's element state rather
 * than in the item, because the items are rebuilt for each frame; the caret and the row's click
 * handler share that flag and refresh the window after changing it. A collapsed row shows only its
 * icon and never its submenu.
 */
#include "component/sidebar/menu.hpp"

#include "component/button.hpp"
#include "component/menu/context_menu.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "base/styled.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

#include <numbers>

#include <fmt/format.h>

namespace component {

using platform::AnyElement;
using platform::rems;

// The default handler does nothing, so the row's click code can call on_click_ without testing
// whether one was set. Label and handler sit behind shared pointers, so copying an item, as
// SidebarMenu::render does, does not copy them.
SidebarMenuItem::SidebarMenuItem(std::string label)
    : label_(std::make_shared<const std::string>(std::move(label))),
      on_click_(std::make_shared<const SidebarClickHandler>(
          [](const platform::ClickEvent&, platform::Window&, platform::App&) {})) {}

AnyElement SidebarMenuItem::render(const std::string& id, platform::Window& window, platform::App& app) const {
    const Theme& theme = Theme::global(app);
    const bool has_children = !children_.empty();
    std::shared_ptr<bool> open_flag;
    if (has_children)
        open_flag = window.element_state_at<std::shared_ptr<bool>>(
            window.element_path() + "/" + platform::ElementId(id).key() + "/open",
            [&] { return std::make_shared<bool>(default_open_); });
    // Collapsing hides the submenu but leaves the flag untouched, so the item comes back open or
    // closed as it was.
    const bool open = open_flag && !collapsed_ && *open_flag;

    platform::Div row = styled::h_flex()
                            .id("item")
                            .w(platform::percent(100))
                            .h(platform::percent(100))
                            .flex_shrink(0)
                            .p(rems(0.5f))
                            .gap(rems(0.5f))
                            .rounded(theme.radius)
                            .text_size(0.875f * window.rem_size());
    row.style().overflow_x = platform::Overflow::hidden;
    // Refined before the state styles, so the colours of an active or disabled row override
    // row_style_.
    row.style().refine(row_style_);
    if (active_) {
        row.style().text.font_weight = platform::FontWeight{platform::FontWeight::medium};
        row = std::move(row)
                  .bg(theme.tokens.sidebar_accent_background.background)
                  .text_color(theme.colors.sidebar_accent_foreground);
    } else if (!disabled_) {
        // An active row gets no hover style, which would replace its full accent background with
        // the fainter one at 0.8 opacity.
        row = std::move(row).hover([bg = theme.colors.sidebar_accent_background.opacity(0.8f),
                                    fg = theme.colors.sidebar_accent_foreground](platform::StyleRefinement& s) {
            s.background = platform::Background(bg);
            s.text.color = fg;
        });
    }
    // Comes after the active branch, so an item that is both active and disabled keeps the accent
    // background but has muted text.
    if (disabled_) row = std::move(row).text_color(theme.colors.muted_foreground);
    if (icon_) row = std::move(row).child(Icon(*icon_).into_element());

    if (collapsed_) {
        row = std::move(row).justify(platform::Justify::center);
    } else {
        // Replaces the full height set above, and also any height from row_style_.
        row = std::move(row).h(rems(1.75f));
        platform::Div label_box = platform::div().flex_grow(1).overflow_hidden();
        label_box.style().refine(label_style_);
        label_box = std::move(label_box).child(AnyElement(*label_));
        // Growing from a zero basis with hidden overflow, the label takes the width left by icon
        // and caret. A long label is cut off instead of pushing the caret out of the row.
        platform::Div label_row = styled::h_flex()
                                      .flex_grow(1)
                                      .flex_shrink(1)
                                      .flex_basis(platform::px(0))
                                      .gap(rems(0.5f))
                                      .justify(platform::Justify::space_between)
                                      .overflow_hidden()
                                      .child(AnyElement(std::move(label_box)));
        if (suffix_) label_row = std::move(label_row).child((*suffix_)(window, app));
        row = std::move(row).child(AnyElement(std::move(label_row)));
        if (has_children) {
            Icon caret = Icon::build(IconName::ChevronRight).size(ComponentSize::Custom(window.rem_size()));
            // Turns the right-pointing chevron a quarter, so that it points down while the submenu
            // is open.
            if (open) caret = std::move(caret).rotate(90);
            row = std::move(row).child(Button("caret")
                                           .variant(ButtonVariant::Ghost())
                                           .size(ComponentSize::XSmall())
                                           .icon(ButtonIcon(std::move(caret)))
                                           .on_click([open_flag](const platform::ClickEvent&, platform::Window& w,
                                                                 platform::App&) {
                                               // Without this the click would reach the row's
                                               // handler too: a toggling row would flip the flag
                                               // back, and an open_on_click row would open again at
                                               // once, so the caret could never close it.
                                               w.stop_propagation();
                                               *open_flag = !*open_flag;
                                               w.refresh();
                                           })
                                           .into_element());
        }
    }

    if (!disabled_)
        row = std::move(row).on_click([open_flag, on_click = on_click_, open_on_click = open_on_click_,
                                       toggle = toggle_on_click_](const platform::ClickEvent& e, platform::Window& w,
                                                                  platform::App& a) {
            if (open_flag) {
                // open_on_click takes precedence over toggling and only ever opens; such an item
                // is closed with its caret. The flag changes before the user's handler runs, so
                // the handler comes second in either case.
                if (open_on_click)
                    *open_flag = true;
                else if (toggle)
                    *open_flag = !*open_flag;
                w.refresh();
            }
            (*on_click)(e, w, a);
        });
    // The label isn't drawn in a collapsed row, so it moves into a tooltip on the icon.
    if (collapsed_ && icon_) row = managed_tooltip_with_placement(std::move(row), std::nullopt, Tooltip::text_builder(*label_));

    AnyElement row_element;
    // The menu wraps the finished row, so it covers the row but not the submenu added below it.
    if (context_menu_)
        row_element = ContextMenuExt::context_menu(platform::ElementId(id + "-menu"), std::move(row),
                                                   [builder = context_menu_](PopupMenu m, platform::Window& w,
                                                                             PopupMenu::Context& cx) {
                                                       return (*builder)(std::move(m), w, cx);
                                                   })
                          .into_element();
    else
        row_element = AnyElement(std::move(row));

    platform::Div outer = styled::v_flex().id(platform::ElementId(id)).w(platform::percent(100)).child(std::move(row_element));
    if (open) {
        platform::Div submenu = styled::v_flex()
                                    .id("submenu")
                                    .border_color(theme.colors.sidebar_border)
                                    .gap(rems(0.25f));
        auto& s = submenu.style();
        s.border_left = 1.0f;
        s.margin_left = rems(0.875f);
        s.padding_left = rems(0.625f);
        s.padding_top = rems(0.125f);
        s.padding_bottom = rems(0.125f);
        // Children get the parent's id as a prefix: child 0 of "0-1" is "0-1-0" and child 0 of
        // "0-2" is "0-2-0". That keeps their open flags apart. They need no collapsed flag,
        // because a collapsed parent never gets here.
        for (std::size_t i = 0; i < children_.size(); ++i)
            submenu = std::move(submenu).child(children_[i].render(fmt::format("{}-{}", id, i), window, app));
        outer = std::move(outer).child(AnyElement(std::move(submenu)));
    }
    return AnyElement(std::move(outer));
}

AnyElement SidebarMenu::render(const platform::ElementId& id, bool icon_collapsed, platform::Window& window,
                               platform::App& app) const {
    platform::Div column = styled::v_flex().gap(rems(0.5f));
    column.style().refine(style_);
    const std::string group = id.to_string();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Copied because render is const and collapsed() is called on an rvalue; the stored rows
        // keep their own setting.
        SidebarMenuItem row = rows_[i];
        row = std::move(row).collapsed(icon_collapsed);
        column = std::move(column).child(row.render(fmt::format("{}-{}", group, i), window, app));
    }
    return AnyElement(std::move(column));
}

}  // namespace component
