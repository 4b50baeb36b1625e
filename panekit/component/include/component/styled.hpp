#pragma once
// The theme looks shared by the kit's styled elements: the floating-panel
// look of popovers, menus and editor popovers, its shadows, and the focus
// ring of inputs, buttons, checkboxes and the date picker.

#include "platform/color.hpp"
#include "platform/div.hpp"
#include "platform/style.hpp"

#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace styled {

// An outline of `color` (its alpha times `factor`) and two soft dark shadows
// below, all scaled by `factor` clamped to 0..1; a panel fading in passes a
// rising factor.
std::vector<platform::BoxShadow> popover_shadow(platform::Hsla color, float factor);
// The kit's medium drop shadow (tooltips, editor popovers).
std::vector<platform::BoxShadow> medium_shadow();

}  // namespace styled

namespace component {

struct ThemeStyled {
    // The popover background and text colour, its shadows and the theme radius.
    static platform::Div popover_style(platform::Div element, const platform::App& app);
    // A border in the ring colour and a 3 px band at half its alpha just
    // outside the element's border, following its corner radii.
    static platform::Div focus_ring_style(platform::Div element, const platform::Window& window, const platform::App& app);
};

}  // namespace component
