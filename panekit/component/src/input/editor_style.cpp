/*
 * Derives the look of an editable text field from the current Theme. Colours from the highlight
 * theme win where they are present, and the general theme colours fill the gaps. The caller passes
 * in the style used so far, from which only the fold icon builder and the highlight resolver are
 * carried over. push_presentation does this on every render and stores the result back in the
 * state.
 */
#include "component/input/editor_style.hpp"

#include "base/button_elements.hpp"
#include "component/highlighter/highlight_theme.hpp"
#include "component/highlighter/input_adapter.hpp"
#include "component/icon.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"

namespace component {

using platform::App;

namespace {

// The gutter's fold chevrons: extra-small ghost buttons, selected while folded.
std::shared_ptr<input::FoldIconBuilder> fold_icon_builder() {
    // The lambda captures nothing, least of all a theme, which is why one builder can be kept
    // across theme changes.
    return std::make_shared<input::FoldIconBuilder>([](std::size_t line, bool folded) {
        // The line number is part of the id, so each fold button in the gutter has its own
        // identity.
        base::Button b(platform::ElementId("fold-icon", line));
        b.container() = std::move(b.container())
                            .flex_row()
                            .items(platform::Align::center)
                            .justify(platform::Justify::center)
                            .w(platform::px(14))
                            .h(platform::px(14));
        // The chevron points right while folded and down while open. The button is neither a tab
        // stop nor focusable, so the gutter stays out of keyboard navigation.
        return std::move(b)
            .selected(folded)
            .tab_stop(false)
            .focusable(false)
            .child(Icon::build(folded ? IconName::ChevronRight : IconName::ChevronDown)
                       .size(ComponentSize::XSmall())
                       .into_element())
            .into_element();
    });
}

}  // namespace

input::InputEditorStyle themed_editor_style(const input::InputEditorStyle& previous, const App& app) {
    const Theme& theme = Theme::global(app);
    const auto& c = theme.colors;
    // Null when no highlight theme is set; every later use checks for that.
    const HighlightThemeStyle* hl = theme.highlight_theme ? &theme.highlight_theme->style() : nullptr;
    // Starts from defaults, so a field not assigned below does not keep its value from the
    // previous style.
    input::InputEditorStyle s;
    const StatusColors* st = hl ? &hl->status : nullptr;
    // The order is error, warning, info, hint. Each falls back by itself: a theme that sets only
    // the error colour still gets the base yellow, blue and cyan.
    s.diagnostic_colors = {st && st->error ? *st->error : c.base_red, st && st->warning ? *st->warning : c.base_yellow,
                           st && st->info ? *st->info : c.base_blue, st && st->hint ? *st->hint : c.base_cyan};
    s.foreground = c.foreground;
    s.muted_foreground = c.muted_foreground;
    // Without an editor background, this picks the same colours as input_style does for an enabled
    // field.
    if (hl && hl->editor_background) s.background = *hl->editor_background;
    else s.background = theme.mode == ThemeMode::dark ? theme::mix_oklab(c.input_border, theme.transparent, 0.3f) : c.background;
    s.guide_color = c.border;
    s.selection_color = c.selection_background;
    s.cursor_color = c.caret;
    // The fold chevrons and the resolver stay the same objects while the theme does.
    s.fold_icon_builder = previous.fold_icon_builder ? previous.fold_icon_builder : fold_icon_builder();
    // The cast gives null when there was no resolver or it was of another type, and a new one is
    // then built.
    auto* kept = dynamic_cast<const InputStyleResolver*>(previous.highlight_styles.get());
    if (kept && kept->source() == theme.highlight_theme) s.highlight_styles = previous.highlight_styles;
    else s.highlight_styles = std::make_shared<const InputStyleResolver>(theme.highlight_theme);
    // Without a highlight theme these three colours stay at their defaults.
    if (hl) {
        s.whitespace_color = hl->editor_invisible;
        s.current_line_background = hl->editor_active_line_background;
        s.gutter_background = hl->editor_gutter_background;
    }
    return s;
}


}  // namespace component
