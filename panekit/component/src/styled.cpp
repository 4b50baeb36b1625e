/*
 * Builds shadow lists and gives elements their popover and focus-ring looks. Both ThemeStyled
 * methods take a Div by value, read colours from the app's global theme and hand the changed Div
 * back. popover_style passes a faint copy of the foreground colour through popover_shadow, while
 * focus_ring_style adds a child that frames the element from outside its border. medium_shadow is
 * a fixed list that takes nothing from the theme.
 */
#include "component/styled.hpp"

#include "component/theme/theme.hpp"

#include <algorithm>
#include <cmath>

namespace styled {

std::vector<platform::BoxShadow> popover_shadow(platform::Hsla color, float factor) {
    // A NaN would pass through std::clamp and reach the alphas, so a non-finite factor counts as
    // 0, infinity included.
    const float f = std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 0.0f;
    platform::Hsla outline = color;
    outline.a = std::clamp(f * color.a, 0.0f, 1.0f);
    // With factor 0.5 and a colour alpha of 0.1, the outline and both dark layers end up at alpha
    // 0.05.
    const platform::Hsla dark = platform::hsla(0, 0, 0, 0.1f * f);
    return {
        platform::BoxShadow{outline, {0, 0}, 0, 1},
        platform::BoxShadow{dark, {0, 4}, 3, -1},
        platform::BoxShadow{dark, {0, 2}, 2, -2},
    };
}

std::vector<platform::BoxShadow> medium_shadow() {
    return {platform::BoxShadow{platform::hsla(0, 0, 0, 0.1f), {0, 4}, 6, -1},
            platform::BoxShadow{platform::hsla(0, 0, 0, 0.1f), {0, 2}, 4, -2}};
}

}  // namespace styled

namespace component {

namespace {
constexpr float kRingWidth = 3.0f;
}

platform::Div ThemeStyled::popover_style(platform::Div element, const platform::App& app) {
    const Theme& theme = Theme::global(app);
    platform::Hsla edge = theme.colors.foreground;
    // Changes a local copy, not the theme. The factor of 1 below keeps this 0.1 as the outline's
    // alpha.
    edge.a = 0.1f;
    return std::move(element)
        .bg(platform::Background(theme.colors.popover_background))
        .text_color(theme.colors.popover_foreground)
        .shadow(styled::popover_shadow(edge, 1.0f))
        .rounded(theme.radius);
}

platform::Div ThemeStyled::focus_ring_style(platform::Div element, const platform::Window&, const platform::App& app) {
    const Theme& theme = Theme::global(app);
    // Refers into element, so borders and radii must be read before element is moved from in the
    // return statement.
    const platform::StyleRefinement& own = element.style();
    // Borders and radii are pixels here, so nothing needs the rem size.
    auto border = [](const std::optional<float>& w) { return -(w.value_or(0.0f) + kRingWidth); };
    const platform::Corners<float> radii = own.corner_radii.value_or(platform::Corners<float>{});
    platform::Hsla band = theme.colors.ring;
    band.a = 0.5f;
    // Negative insets push the ring outwards: a 1 pixel border gives -(1 + 3) = -4, an unset one
    // gives -3.
    platform::Div ring = platform::div()
                             .absolute()
                             .flex_grow(0)
                             .flex_shrink(0)
                             .flex_basis(platform::auto_length())
                             .inset(platform::px(border(own.border_top)), platform::px(border(own.border_right)),
                                    platform::px(border(own.border_bottom)), platform::px(border(own.border_left)))
                             .border(kRingWidth)
                             .border_color(band)
                             .style([&](platform::StyleRefinement& s) {
                                 // Adding the ring width keeps the outer curve in step with the
                                 // element's: a radius of 6 becomes 9, an unset one 3.
                                 s.corner_radii = platform::Corners<float>{
                                     radii.top_left + kRingWidth, radii.top_right + kRingWidth,
                                     radii.bottom_right + kRingWidth, radii.bottom_left + kRingWidth};
                             });
    return std::move(element).border_color(theme.colors.ring).child(platform::AnyElement(std::move(ring)));
}

}  // namespace component
