/*
 * Draws a number field as one framed row: a minus button, a centred text field and a plus button.
 * The frame owns the border, background, height and focus ring, while the text field inside is
 * stripped of its own look and fills the space. The text field and the stepping element are built
 * on the same state, so both work on one value. Rendering consumes the component, moving its
 * prefix and suffix into the inner field.
 */
#include "component/input/number_input.hpp"

#include <algorithm>

#include "base/number_input_element.hpp"
#include "component/i18n.hpp"
#include "component/icon.hpp"
#include "component/styled.hpp"
#include "component/theme/theme.hpp"

namespace component {

namespace {

// Small and Custom both take the default of 1.5 rem, so a custom pixel size widens the buttons but
// leaves the frame height alone.
float single_line_height_rem(ComponentSize size) {
    switch (size.kind) {
        case ComponentSize::Kind::XSmall: return 1.25f;
        case ComponentSize::Kind::Medium: return 2.0f;
        case ComponentSize::Kind::Large: return 2.75f;
        default: return 1.5f;
    }
}

// Medium and Large share the 2 rem default; a custom size is taken as pixels directly.
platform::Length step_button_width(ComponentSize size) {
    switch (size.kind) {
        case ComponentSize::Kind::Custom: return platform::px(size.pixels);
        case ComponentSize::Kind::XSmall:
        case ComponentSize::Kind::Small: return platform::rems(1.5f);
        default: return platform::rems(2.0f);
    }
}

}  // namespace

platform::AnyElement NumberInput::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const auto& c = theme.colors;
    // A disabled field never counts as focused, which keeps both the ring colour and the focus
    // ring off it.
    const bool focused = !disabled_ && state_.read(app).focus_handle.is_focused(window);
    const platform::Hsla background = input_style(disabled_, app).first;
    const platform::Hsla border = disabled_ ? c.input_border.opacity(0.5f) : c.input_border;
    // With a border of 1 drawn around it, the inside curve is one smaller than the frame's, so the
    // buttons' hover fill follows the border. A radius of 6 gives 5, and 0 stays 0 instead of
    // going negative.
    const float inner_radius = appearance_ ? std::max(0.0f, theme.radius - 1.0f) : theme.radius;
    const ComponentSize size = size_;

    // Makes the styling callback for one button. The outer lambda may capture by reference because
    // it is only called in this method, but the callback it returns copies everything it uses,
    // since the colours are locals of the outer call.
    auto decorate = [&, size](bool increment) {
        platform::Hsla text = c.secondary_foreground;
        platform::Hsla hover = c.input_border.opacity(0.4f);
        platform::Hsla pressed = c.input_border.opacity(0.6f);
        return [=](base::Button b) {
            // Only the corners that touch the frame's edge are rounded: the right pair for plus,
            // the left pair for minus. The sides facing the text stay square.
            platform::Corners<float> corners;
            if (increment) corners.top_right = corners.bottom_right = inner_radius;
            else corners.top_left = corners.bottom_left = inner_radius;
            b.container() = std::move(b.container())
                                .flex_row()
                                .items(platform::Align::center)
                                .justify(platform::Justify::center)
                                .h(platform::percent(100))
                                .min_w(step_button_width(size))
                                .text_color(text)
                                .style([corners](platform::StyleRefinement& s) { s.corner_radii = corners; })
                                .hover([hover](platform::StyleRefinement& s) { s.background = platform::Background(hover); })
                                .active([pressed](platform::StyleRefinement& s) {
                                    s.background = platform::Background(pressed);
                                });
            return std::move(b)
                .accessibility_label(i18n::translate(increment ? "Input.Increment" : "Input.Decrement"))
                .child(Icon::build(increment ? IconName::Plus : IconName::Minus).size(size).color(text).into_element());
        };
    };

    // The inner field draws no look of its own, otherwise a second border and background would
    // appear within the frame.
    Input inner = Input(state_)
                      .appearance(false)
                      .height(platform::percent(100))
                      .size(size_)
                      .disabled(disabled_)
                      .style([](platform::StyleRefinement& s) {
                          s.height = platform::percent(100);
                          s.text.text_align = platform::TextAlign::center;
                      });
    // The optionals are moved from, which is sound only because render runs on an rvalue and the
    // component is not used again.
    if (prefix_) inner = std::move(inner).prefix(std::move(*prefix_));
    if (suffix_) inner = std::move(inner).suffix(std::move(*suffix_));
    platform::AnyElement text = std::move(inner).into_element();

    platform::AnyElement number = base::NumberInput(state_)
                                      .style([] {
                                          platform::StyleRefinement s;
                                          s.width = s.height = platform::percent(100);
                                          return s;
                                      }())
                                      .disabled(disabled_)
                                      .decrement_button(decorate(false))
                                      .increment_button(decorate(true))
                                      .input(std::move(text))
                                      .into_element();

    // The id includes the state's entity id, so several number inputs in one window keep distinct
    // frame ids.
    platform::Div frame = platform::div()
                              .id(platform::ElementId("number-input-frame", static_cast<std::size_t>(state_.id().value)))
                              .flex_grow(1)
                              .flex_shrink(1)
                              .flex_basis(platform::px(0))
                              .h(platform::rems(single_line_height_rem(size_)))
                              .rounded(theme.radius);
    if (appearance_) {
        frame = std::move(frame).bg(platform::Background(background)).border(1).border_color(focused ? c.ring : border);
    }
    // The caller's style comes after the defaults and so can override height, rounding, background
    // and border. Disabled opacity and the focus ring are applied later and still take effect over
    // it.
    frame = std::move(frame).style([&](platform::StyleRefinement& s) { s.refine(style_); });
    if (disabled_) frame = std::move(frame).opacity(0.5f);
    frame = std::move(frame).child(std::move(number));
    // The ring needs all three conditions: a frame without its own appearance gets none even while
    // focused.
    if (appearance_ && focused && focus_bordered_) frame = ThemeStyled::focus_ring_style(std::move(frame), window, app);
    return platform::AnyElement(std::move(frame));
}

}  // namespace component
