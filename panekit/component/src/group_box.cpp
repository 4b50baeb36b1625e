/*
 * Lays out an optional title above a content column that holds the children. Fill and Outline
 * count as framed and get padding and a tighter gap to the title; Normal has neither frame nor
 * padding. The caller's outer, title and content styles are each refined onto their own part after
 * the defaults, so they win.
 */
#include "component/group_box.hpp"

#include "component/theme/theme.hpp"
#include "platform/div.hpp"

namespace component {

platform::AnyElement GroupBox::render(platform::Window&, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const bool framed = variant_ != GroupBoxVariant::Normal;
    platform::Div outer = platform::div()
                              .id(id_.value_or(platform::ElementId("group-box")))
                              .flex_col()
                              .w(platform::percent(100))
                              .gap(platform::rems(framed ? 0.75f : 1.0f));
    outer.style().refine(style_);
    // Without a title no row is added, so the outer gap leaves no empty space above the content.
    if (title_) {
        platform::Div row = platform::div()
                                .flex_row()
                                .text_color(theme.colors.muted_foreground)
                                .line_height(platform::LineHeight{1.0f, true});
        row.style().refine(title_style_);
        outer = std::move(outer).child(std::move(row).child(std::move(title_)));
    }
    platform::Div content = platform::div().flex_col();
    if (variant_ == GroupBoxVariant::Fill) content = std::move(content).bg(theme.tokens.group_box_background.background);
    if (variant_ == GroupBoxVariant::Outline) content = std::move(content).border(1).border_color(theme.colors.border);
    if (framed) content = std::move(content).p(platform::rems(1));
    content = std::move(content)
                  .text_color(theme.colors.group_box_foreground)
                  .gap(platform::rems(1))
                  .rounded(theme.radius)
                  .children(std::move(children_));
    // Must stay after the variant's fill, border and padding, or those would overwrite the
    // caller's values.
    content.style().refine(content_style_);
    return platform::AnyElement(std::move(outer).child(std::move(content)));
}

}  // namespace component
