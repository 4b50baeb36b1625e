#pragma once
// The value states of the base buttons, check boxes and switches, the style
// layers each state adds, and what a click reports. Colours, sizes and icons
// belong to the component layer, which fills the layers through these builders.

#include "base/styled.hpp"
#include "platform/color.hpp"

#include <cstdint>

namespace base {

struct ButtonStyles {
    platform::StyleRefinement selected;
    platform::StyleRefinement disabled;

    struct Look {
        platform::Background fill;
        platform::Hsla text;
        platform::Hsla border;
    };
    // Each layer sets background, text and border colour, then `extra`.
    void apply(const Look& selected_look, const Look& disabled_look, const platform::StyleRefinement& extra);
};

// The style a button renders with.
platform::StyleRefinement button_style(const platform::StyleRefinement& style, const ButtonStyles& styles,
                                       bool selected, bool disabled);

enum class CheckboxState : std::uint8_t { Unchecked = 0, Checked = 1, Indeterminate = 2 };

struct CheckboxStyles {
    platform::StyleRefinement checked;
    platform::StyleRefinement indeterminate;
    platform::StyleRefinement disabled;

    // The disabled layer gets the text colour, then `extra`.
    void apply(platform::Hsla disabled_text, const platform::StyleRefinement& extra);
    // The indicator's layers: checked gets the border colour and a solid fill
    // of the theme's primary colour; disabled the disabled colour as border
    // and, with `fill`, as background.
    void apply_indicator(platform::Hsla border, platform::Hsla primary, platform::Hsla disabled_color, bool fill);
};

platform::StyleRefinement checkbox_style(const platform::StyleRefinement& style, const CheckboxStyles& styles,
                                         CheckboxState state, bool disabled);

// A click on a check box asks for this value: an unchecked or mixed box turns on.
inline bool checkbox_click_value(CheckboxState s) { return s != CheckboxState::Checked; }

struct SwitchStyles {
    platform::StyleRefinement checked;
    platform::StyleRefinement disabled;

    // The disabled layer gets the text colour and the not-allowed cursor.
    void apply(platform::Hsla disabled_text);
    // A track: background fills for the checked and disabled layers.
    void apply_track(const platform::Background& checked_fill, const platform::Background& disabled_fill);
};

platform::StyleRefinement switch_style(const platform::StyleRefinement& style, const SwitchStyles& styles,
                                       bool checked, bool disabled);

// Progress values stay within 0 to 100.
float clamp_progress(float value);

// The arc of the indeterminate sweep at animation phase x in 0..1, as
// percentages (start, end): the head leads in the first half of a cycle and
// the tail catches up in the second.
struct Sweep {
    float start;
    float end;
};
Sweep indeterminate_sweep(float x);

}  // namespace base
