/*
 * Turns the component theme into the style the base text view understands. base_text_view_style
 * gives the theme's plain defaults; install_text_view_defaults installs them in the app together
 * with a highlighter, and resolve_component_style lays one view's own settings over them.
 */
#include "component/text/text_view_style.hpp"

#include "base/text/text_view.hpp"
#include "component/text/code_block_highlighter.hpp"
#include "component/text/rich_text_highlighter.hpp"
#include "component/theme/theme.hpp"
#include "platform/app.hpp"

namespace component {

// Stored behind a shared pointer, so resolve_component_style can pass the function on by sharing
// it.
TextViewStyle TextViewStyle::heading_font_size(base::HeadingFontSizeFn function) && {
    heading_size = std::make_shared<const base::HeadingFontSizeFn>(std::move(function));
    return std::move(*this);
}

}  // namespace component

namespace text {

base::TextViewStyle base_text_view_style(const component::Theme& theme) {
    const auto& c = theme.colors;
    base::TextViewStyle style;
    style.foreground = c.foreground;
    style.muted_foreground = c.muted_foreground;
    style.link = c.link;
    style.selection = c.selection_background;
    // This is the muted colour, while code_highlight below takes the accent colour; a view
    // overrides the latter through inline_code_background.
    style.code_background = c.muted_background;
    style.code_highlight.background_color = c.accent_background;
    style.border = c.border;

    // Code blocks and tables start from the same refinement, which sets nothing but the corner
    // radii.
    platform::StyleRefinement rounded;
    rounded.corner_radii = platform::Corners<float>::all(theme.radius);
    style.code_block = rounded;
    style.table = rounded;
    platform::StyleRefinement head;
    head.background = platform::Background(c.table_head_background);
    head.text.color = c.table_head_foreground;
    style.table_head = head;
    style.table_cell = {};
    style.is_dark = theme.mode == component::ThemeMode::dark;
    return style;
}

void install_text_view_defaults(const component::Theme& theme, platform::App& app) {
    base::TextViewDefaults defaults;
    defaults.style = base_text_view_style(theme);
    // Without a highlight theme both factory functions return null, so the defaults carry no code
    // highlighter.
    defaults.code_block_highlighter = component::text::rich_text_code_block_highlighter(
        component::text::component_code_block_highlighter(theme.highlight_theme));
    std::move(defaults).install(app);
}

// Starts from the theme, then applies own. Optional colours replace the theme's value only when
// set, so a view that sets just link keeps the other theme colours.
base::TextViewStyle resolve_component_style(const component::TextViewStyle& own, const component::Theme& theme) {
    base::TextViewStyle style = base_text_view_style(theme);
    // Merged rather than assigned, so a code block style that sets only a background still keeps
    // the theme's rounded corners.
    style.code_block.refine(own.code_block);
    style.table.refine(own.table);
    style.table_head.refine(own.table_head);
    style.table_cell.refine(own.table_cell);
    if (own.foreground) style.foreground = *own.foreground;
    if (own.muted_foreground) style.muted_foreground = *own.muted_foreground;
    if (own.link) style.link = *own.link;
    if (own.selection) style.selection = *own.selection;
    if (own.code_background) style.code_background = *own.code_background;
    if (own.inline_code_background) style.code_highlight.background_color = *own.inline_code_background;
    if (own.border) style.border = *own.border;
    if (own.table_background) style.table_background = *own.table_background;
    // The gap, the text size and local_images below are copied unconditionally, because the theme
    // style has no value of its own for them.
    style.paragraph_gap = own.paragraph_gap;
    style.text_size = own.text_size;
    // Either side can switch dark on, but own cannot switch it off: a dark theme with own.is_dark
    // false stays dark.
    style.is_dark = style.is_dark || own.is_dark;
    style.local_images = own.local_images;
    // When unset, the base style's own heading size function stays in place.
    if (own.heading_size) style.heading_font_size = own.heading_size;
    return style;
}

}  // namespace text
