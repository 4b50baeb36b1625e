/*
 * Renders Editor and Textarea by wrapping their state in an Input, copying the shared options onto
 * it and letting Input::render do the drawing. Editor also supplies the theme's monospace text
 * style.
 */
#include "component/input/editor.hpp"

#include "component/theme/theme.hpp"

namespace component {

template <class Self>
Input FramedTextOptions<Self>::apply(Input input) const {
    input = std::move(input)
                .height(height_)
                .appearance(appearance_)
                .bordered(bordered_)
                .disabled(disabled_)
                .read_only(read_only_)
                .role(role_);
    // The label and the menu are passed on only when set, so that Input otherwise keeps its own
    // defaults.
    if (accessibility_label_) input = std::move(input).accessibility_label(*accessibility_label_);
    if (context_menu_) input = std::move(input).context_menu(context_menu_);
    return input;
}

// The body of apply lives in this source file, so each Self type that other sources use needs an
// instantiation here.
template class FramedTextOptions<Editor>;
template class FramedTextOptions<Textarea>;

platform::AnyElement Editor::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    platform::StyleRefinement style;
    style.text.font_family = theme.mono_font_family;
    style.text.font_size = theme.mono_font_size;
    // A monospace size of 14 gives a line height of 21.
    style.text.line_height = platform::LineHeight{1.5f * theme.mono_font_size, false};
    // The caller's style is merged last and so wins over the theme's font settings.
    style.refine(style_);
    // Turning this off also drops the focus ring in Input::render; Textarea keeps it.
    Input input = apply(Input(TextInputState(state_))).focus_bordered(false);
    return std::move(input).style([&](platform::StyleRefinement& s) { s.refine(style); }).render(window, app);
}

platform::AnyElement Textarea::render(platform::Window& window, platform::App& app) && {
    Input input = apply(Input(TextInputState(state_))).focus_bordered(true);
    return std::move(input).style([&](platform::StyleRefinement& s) { s.refine(style_); }).render(window, app);
}

}  // namespace component
