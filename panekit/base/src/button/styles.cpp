/*
 * Builds per-state style layers for buttons, checkboxes and switches, and chooses which of them
 * join a composed style. The apply methods refine the stored layers in place, so repeated calls
 * build on each other and their order counts. The free style functions then give compose_style the
 * base style and a pointer for each active state, with null for a state that is off. Two numeric
 * helpers bound a progress value and compute the ends of an indeterminate bar.
 */
#include "base/button.hpp"

#include <algorithm>
#include <cmath>

namespace base {

namespace {

platform::StyleRefinement look_layer(const ButtonStyles::Look& look) {
    platform::StyleRefinement r;
    r.background = look.fill;
    r.text.color = look.text;
    r.border_color = look.border;
    return r;
}

}  // namespace

void ButtonStyles::apply(const Look& s, const Look& d, const platform::StyleRefinement& extra) {
    // Each state takes its look first and extra second, so extra is laid over the look's colours;
    // swapping the calls would reverse that.
    selected.refine(look_layer(s));
    selected.refine(extra);
    disabled.refine(look_layer(d));
    disabled.refine(extra);
}

platform::StyleRefinement button_style(const platform::StyleRefinement& style, const ButtonStyles& styles,
                                       bool selected, bool disabled) {
    // Both layers are passed when a button is selected and disabled at once.
    return styled::compose_style(style, selected ? &styles.selected : nullptr, disabled ? &styles.disabled : nullptr);
}

void CheckboxStyles::apply(platform::Hsla disabled_text, const platform::StyleRefinement& extra) {
    platform::StyleRefinement layer;
    layer.text.color = disabled_text;
    disabled.refine(layer);
    disabled.refine(extra);
}

void CheckboxStyles::apply_indicator(platform::Hsla border, platform::Hsla primary, platform::Hsla disabled_color,
                                     bool fill) {
    platform::StyleRefinement on;
    on.border_color = border;
    on.background = platform::Background(primary);
    checked.refine(on);
    platform::StyleRefinement off;
    off.border_color = disabled_color;
    // Without fill this layer carries only a border colour and says nothing about the background.
    if (fill) off.background = platform::Background(disabled_color);
    disabled.refine(off);
}

platform::StyleRefinement checkbox_style(const platform::StyleRefinement& style, const CheckboxStyles& styles,
                                         CheckboxState state, bool disabled) {
    // Stays null for a state that is neither checked nor indeterminate, so no value layer is
    // composed.
    const platform::StyleRefinement* value = nullptr;
    if (state == CheckboxState::Checked) value = &styles.checked;
    if (state == CheckboxState::Indeterminate) value = &styles.indeterminate;
    return styled::compose_style(style, value, disabled ? &styles.disabled : nullptr);
}

void SwitchStyles::apply(platform::Hsla disabled_text) {
    platform::StyleRefinement layer;
    layer.text.color = disabled_text;
    layer.cursor = platform::CursorStyle::not_allowed;
    disabled.refine(layer);
}

void SwitchStyles::apply_track(const platform::Background& checked_fill, const platform::Background& disabled_fill) {
    platform::StyleRefinement on;
    on.background = checked_fill;
    checked.refine(on);
    platform::StyleRefinement off;
    off.background = disabled_fill;
    disabled.refine(off);
}

platform::StyleRefinement switch_style(const platform::StyleRefinement& style, const SwitchStyles& styles,
                                       bool checked, bool disabled) {
    return styled::compose_style(style, checked ? &styles.checked : nullptr, disabled ? &styles.disabled : nullptr);
}

float clamp_progress(float value) {
    if (std::isnan(value)) return 0.0f;  // a NaN would pass a plain clamp
    // Infinities are ordered, so they land on the ends like other values: 140 gives 100 and -5
    // gives 0.
    return std::clamp(value, 0.0f, 100.0f);
}

Sweep indeterminate_sweep(float x) {
    auto q = [](float t) { return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; };
    // The tail waits until x reaches 0.5 and then runs at double speed, so both ends meet at 100
    // when x is 1. For x = 0.75 the tail input is 0.5, which eases to 50, while the head eases to
    // 87.5.
    float tail = std::clamp((x - 0.5f) * 2, 0.0f, 1.0f);
    return {100 * q(tail), 100 * q(x)};
}

}  // namespace base
