/*
 * Renders a popover by configuring a base::Popover with the anchor, trigger, dismissal setting and
 * a callback that builds the panel. That callback puts the caller's content, then the children,
 * into the frame from render_popover_content. Rendering uses up the Popover, since its trigger and
 * children are moved out.
 */
#include "component/popover.hpp"

#include "component/styled.hpp"

namespace component {

platform::Div Popover::render_popover_content(popup::Anchor anchor, bool framed, platform::Window&, platform::App& app) {
    platform::Div frame = platform::div().id("content").flex_col().block_mouse();
    if (framed) frame = ThemeStyled::popover_style(std::move(frame), app).p(platform::rems(0.75f));
    // The gap to the trigger: below it for the top corners, above it for the bottom ones.
    const bool opens_below = anchor == popup::Anchor::TopLeft || anchor == popup::Anchor::TopRight;
    return std::move(frame).style([&](platform::StyleRefinement& s) {
        if (opens_below)
            s.margin_top = platform::rems(0.25f);
        else
            s.margin_bottom = platform::rems(0.25f);
    });
}

platform::AnyElement Popover::render(platform::Window&, platform::App&) && {
    base::Popover popover = base::Popover(id_)
                                .anchor(anchor_)
                                .dismiss_on_click_outside(close_on_click_outside_)
                                .mouse_button(platform::MouseButton::left);
    if (trigger_) popover = std::move(popover).trigger(std::move(trigger_));
    if (on_open_change_)
        popover = std::move(popover).on_open_change(
            [f = on_open_change_](bool open, platform::Window& w, platform::App& a) { (*f)(open, w, a); });
    // The children are moved into the frame the first time the panel renders.
    auto children = std::make_shared<std::vector<platform::AnyElement>>(std::move(children_));
    // Captures copies instead of this, because the panel may render after the Popover itself is
    // gone.
    popover = std::move(popover).content(
        [anchor = anchor_, framed = framed_, content = content_, style = style_, children](
            ::popover::PopoverState& state, platform::Window& window, platform::Context<::popover::PopoverState>& cx) {
            platform::Div frame = render_popover_content(anchor, framed, window, cx.app());
            if (content) frame = std::move(frame).child((*content)(state, window, cx));
            frame = std::move(frame).children(std::move(*children));
            children->clear();
            // Applied last, so what the caller's style sets overrides the frame's own values.
            frame.style().refine(style);
            return platform::AnyElement(std::move(frame));
        });
    return std::move(popover).into_element();
}

}  // namespace component
