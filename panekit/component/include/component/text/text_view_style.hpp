#pragma once
// How the component layer styles rich text views from its theme.
//
// `text::base_text_view_style` derives the base layer's rich-text style from
// the active component theme; `text::install_text_view_defaults` installs it,
// with a code-block highlighter for the theme's highlight theme, as the
// application's `TextViewDefaults`, so every view without a style of its own
// follows the theme. `Theme::change` installs them after every switch.
//
// `component::TextViewStyle` is what one view adjusts over the theme-derived
// style: its refinements are merged over the theme's, the colours it sets
// replace the theme's, the others stay. Plain data, copied by value; the heading
// function and the highlight theme are shared. UI thread only.

#include "base/text/text_view_style.hpp"
#include "component/highlighter/highlight_theme.hpp"
#include "platform/color.hpp"
#include "platform/style.hpp"

#include <memory>
#include <optional>

namespace platform {
class App;
}

namespace component {

class Theme;

struct TextViewStyle {
    platform::StyleRefinement code_block;
    platform::StyleRefinement table;
    platform::StyleRefinement table_head;
    platform::StyleRefinement table_cell;
    // Colours that replace the theme's when set.
    std::optional<platform::Hsla> foreground;
    std::optional<platform::Hsla> muted_foreground;
    std::optional<platform::Hsla> link;
    std::optional<platform::Hsla> selection;
    std::optional<platform::Hsla> code_background;
    std::optional<platform::Hsla> inline_code_background;
    std::optional<platform::Hsla> border;
    std::optional<platform::Hsla> table_background;
    // Colours of code blocks. Left at the shared default-light theme, the view
    // keeps the defaults' highlighter; any other object (an equal copy too)
    // gets a highlighter of its own.
    SharedHighlightTheme highlight_theme = HighlightTheme::default_light();
    std::shared_ptr<const base::HeadingFontSizeFn> heading_size;  // unset: the renderer's own sizes
    float paragraph_gap = 1.0f;  // rems below a block
    float text_size = 14.0f;     // px; headings are sized from it
    bool is_dark = false;        // dark when the theme or this says so
    bool local_images = false;

    // Replaces the heading size function.
    TextViewStyle heading_font_size(base::HeadingFontSizeFn function) &&;
};

}  // namespace component

namespace text {

// The rich-text style of `theme`: its text, muted, link, selection, border and
// accent colours, code blocks on the muted background, code blocks and tables
// rounded by the theme's radius, the table head in the theme's head colours,
// dark in a dark theme.
base::TextViewStyle base_text_view_style(const component::Theme& theme);

// `base_text_view_style(theme)` and a code-block highlighter for the theme's
// highlight theme, installed as the application's `TextViewDefaults`.
void install_text_view_defaults(const component::Theme& theme, platform::App& app);

// `style` over the theme-derived style (see `component::TextViewStyle`).
base::TextViewStyle resolve_component_style(const component::TextViewStyle& style, const component::Theme& theme);

}  // namespace text
