/*
 * Renders a button by dressing the base button's container and handing it back to the base for
 * selection, focus and clicks. Button::render resolves the variant's looks, shapes the outer box,
 * fills an inner row with icon, label, children and caret, then adds hover reporting, tooltip and
 * focus ring. ButtonIcon::render swaps an icon for a spinner while loading. Rendering consumes the
 * Button, so what must last between frames, the focus handle and the last hover state, lives in
 * the window under keys made from the button's id.
 */
#include "component/button.hpp"

#include "base/actions.hpp"

#include "component/caret.hpp"
#include "component/styled.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "base/button_elements.hpp"
#include "base/global_state.hpp"
#include "platform/div.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace component {

namespace {

using platform::AnyElement;
using platform::Div;
using platform::StyleRefinement;

// The extra-small shadow of a custom button.
std::vector<platform::BoxShadow> shadow_xs() {
    platform::BoxShadow s;
    s.color = platform::Hsla{0, 0, 0, 0.05f};
    s.offset = {0, 1};
    s.blur_radius = 2;
    return {s};
}

// Sets three colours only. Hover and press looks go through here too, so the resting look's shadow
// and underline are not changed by them.
void paint_set(StyleRefinement& r, const ButtonVariantStyle& s) {
    r.background = s.background;
    r.border_color = s.border;
    r.text.color = s.foreground;
}

// Starts as not hovered, so a button that first appears under the pointer reports `true` on its
// first prepaint.
struct HoverMemory {
    bool hovered = false;
};

}  // namespace

AnyElement ButtonIcon::render(platform::Window&, platform::App&) && {
    if (loading_)
        if (auto* icon = std::get_if<Icon>(&content_)) {
            (void)icon;
            Icon turning = loading_icon_ ? std::move(*loading_icon_) : Icon::build(IconName::Loader);
            return Spinner().icon(std::move(turning)).speed(std::chrono::milliseconds(800)).size(size_).into_element();
        }
    return std::visit([&](auto& c) { return std::move(c).size(size_).into_element(); }, content_);
}

// With an id key of `save` the handle is stored under `component-button/save/focus`. The callback
// supplies the handle for the window to store, so focus can outlast a Button that is rebuilt.
platform::FocusHandle Button::focus_handle(const platform::ElementId& id, platform::Window& window, platform::App& app) {
    return window.element_state_at<platform::FocusHandle>("component-button/" + id.key() + "/focus",
                                                          [&] { return platform::FocusHandle(app); });
}

AnyElement Button::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    const ButtonVariantStyle rest = variant_.resting(outline_, theme);
    const ButtonVariantStyle hover = variant_.hovered(outline_, theme);
    const ButtonVariantStyle press = variant_.active(outline_, theme);
    const ButtonVariantStyle chosen = variant_.selected(outline_, theme);
    const ButtonVariantStyle off = variant_.disabled(outline_, theme);
    const bool labelled = label_ || !children_.empty();
    const ButtonMetrics m = button_metrics(size_, labelled, compact_, variant_.kind(), rem);
    const bool textual = variant_.kind() == ButtonVariant::Kind::Link || variant_.kind() == ButtonVariant::Kind::Text;
    platform::FocusHandle handle = focus_handle(id_, window, app);

    base::Button b(id_);
    Div d = std::move(b.container())
                .flex_row()
                .items(platform::Align::center)
                .justify(platform::Justify::center)
                .flex_shrink(0)
                .cursor(textual && !disabled_ && !loading_ ? platform::CursorStyle::pointing_hand
                                                           : platform::CursorStyle::arrow);
    if (!disabled_ && theme.shadow && rest.shadow) d = std::move(d).shadow(shadow_xs());

    StyleRefinement& look = d.style();
    const float radius = rounded_.radius(theme.radius);
    // Begins with corners already set, or zero, and overwrites only the chosen ones, clockwise
    // from the top left. With radius 6 and `corners_` true, false, false, true, both left corners
    // become 6 and the right ones keep their value.
    platform::Corners<float> corners = look.corner_radii.value_or(platform::Corners<float>{});
    if (corners_[0]) corners.top_left = radius;
    if (corners_[1]) corners.top_right = radius;
    if (corners_[2]) corners.bottom_right = radius;
    if (corners_[3]) corners.bottom_left = radius;
    look.corner_radii = corners;
    // Flags run top, right, bottom, left. For other kinds without an outline no width is set here,
    // so the border colour from paint_set adds no line by itself.
    if (variant_.kind() == ButtonVariant::Kind::Default || outline_) {
        if (edges_[0]) look.border_top = 1;
        if (edges_[1]) look.border_right = 1;
        if (edges_[2]) look.border_bottom = 1;
        if (edges_[3]) look.border_left = 1;
    }
    if (m.height) look.height = platform::px(*m.height);
    if (m.width) look.width = platform::px(*m.width);
    if (m.min_width) look.min_width = platform::px(*m.min_width);
    if (m.padding_x) look.padding_left = look.padding_right = platform::px(*m.padding_x);

    // Selected and disabled buttons get their colours through the styles() call further down, so
    // they are not painted here and get no hover or press look. A loading button keeps the resting
    // look without either reaction.
    if (!disabled_ && !selected_) {
        paint_set(look, rest);
        if (rest.underline) look.text.underline = platform::UnderlineStyle{};
        if (!loading_) {
            d = std::move(d)
                    .hover([hover](StyleRefinement& r) { paint_set(r, hover); })
                    .active([press](StyleRefinement& r) { paint_set(r, press); });
            if (hover_group_) {
                platform::Background tint = hover.background.opacity(0.5f);
                d = std::move(d).group_hover(*hover_group_, [tint](StyleRefinement& r) { r.background = tint; });
                // Has to follow paint_set above, which would otherwise put the resting background
                // back; border and text keep their resting colours.
                if (group_tint_) d.style().background = tint;
            }
        }
    }

    // An icon-only button is named by its tooltip.
    std::shared_ptr<const std::string> a11y = accessibility_label_ ? accessibility_label_ : label_ ? label_ : tooltip_;

    Div row = platform::div()
                  .id("label")
                  .flex_row()
                  .size_full()
                  .min_w(platform::px(0))
                  .items(platform::Align::center)
                  .justify(platform::Justify::center)
                  .whitespace_nowrap()
                  .text_size(m.text_size)
                  .gap(platform::px(m.gap));
    // The label's line box is one em, and a link's underline lies below it:
    // only a row with the size's own height keeps what overflows the button inside.
    if (m.height) row = std::move(row).overflow_hidden();
    const bool has_icon = icon_.has_value();
    if (icon_) {
        // The loading flag reaches the icon alone: a button without one shows no spinner and
        // signals loading by its lower opacity.
        ButtonIcon i = std::move(*icon_).size(m.icon_size).loading(loading_);
        if (loading_icon_) i = std::move(i).loading_icon(std::move(loading_icon_));
        row = std::move(row).child(std::move(i).into_element());
    }
    if (label_)
        row = std::move(row).child(
            platform::div().min_w(platform::px(0)).line_height(platform::LineHeight{1.0f, true}).child(
                platform::text(*label_)));
    // Does not count the caret: on its own it stays centred, while beside an icon and a label the
    // three spread out, icon at the start and caret at the far end.
    const bool other_content = has_icon || label_ || !children_.empty();
    for (auto& c : children_) row = std::move(row).child(std::move(c));
    if (dropdown_caret_) {
        row = std::move(row).child(Caret(size_, rest.foreground.opacity(0.75f)).into_element());
        if (other_content) row = std::move(row).justify(platform::Justify::space_between);
    }

    if (!disabled_) {
        if (loading_) d = std::move(d).opacity(0.8f);
        // Copied so that the handler holds a value and not `this`; the button has been consumed by
        // the time a press arrives.
        const bool loading = loading_;
        d = std::move(d).on_mouse_down(platform::MouseButton::left,
                                       [loading](const platform::MouseDownEvent&, platform::Window& w, platform::App& a) {
                                           if (loading) return w.stop_propagation();
                                           // A press on a button starts no window-wide text selection.
                                           base::GlobalState::suppress_text_selection(a);
                                       });
        if (loading_)
            d = std::move(d).on_click(
                [](const platform::ClickEvent&, platform::Window& w, platform::App&) { w.stop_propagation(); });
        if (on_hover_ && !loading_) {
            auto memory = window.element_state_at<std::shared_ptr<HoverMemory>>(
                "component-button/" + id_.key() + "/hover", [] { return std::make_shared<HoverMemory>(); });
            // Hover is found by comparing positions at each prepaint. Pointer outside, inside,
            // inside, outside gives the callback true once and false once.
            d = std::move(d).on_prepaint([memory, f = on_hover_](platform::Bounds bounds, platform::Window& w,
                                                                  platform::App& a) {
                const bool now = bounds.contains(w.mouse_position());
                if (now == memory->hovered) return;
                memory->hovered = now;
                (*f)(now, w, a);
            });
        }
    }

    // Outside the disabled test above, so a disabled or loading button still gets its tooltip. A
    // builder wins over a text.
    if (tooltip_builder_ || tooltip_) {
        TooltipBuilder builder = tooltip_builder_
                                     ? TooltipBuilder(*tooltip_builder_)
                                     : Tooltip::text_builder(*tooltip_, tooltip_action_, tooltip_context_);
        d = managed_tooltip_with_placement(std::move(d), tooltip_placement_, std::move(builder));
    }
    if (focus_ring_ && handle.is_focused(window)) d = ThemeStyled::focus_ring_style(std::move(d), window, app);
    // Enter and Space on the focused button press it, as a click does.
    if (on_click_ && !disabled_ && !loading_)
        d = std::move(d).key_context("Button").on_action<ui::Confirm>(
            [f = on_click_](const ui::Confirm&, platform::Window& w, platform::App& a) { (*f)(platform::ClickEvent{}, w, a); });
    // The container was moved out of `b` at the start and has to be back before `b` is styled and
    // rendered.
    b.container() = std::move(d);

    b = std::move(b)
            .style(std::move(style_))
            .role(role_.resolve(variant_))
            .styles({chosen.background, chosen.foreground, chosen.border}, {off.background, off.foreground, off.border}, {})
            .selected(selected_)
            .disabled(disabled_)
            .tab_stop(tab_stop_)
            .tab_index(tab_index_)
            .track_focus(handle)
            .child(AnyElement(std::move(row)));
    if (a11y) b = std::move(b).accessibility_label(*a11y);
    // Left off while loading; a disabled button still gets it and relies on disabled() above. The
    // key path passes a default ClickEvent, so the callback must not depend on pointer details.
    if (on_click_ && !loading_) b = std::move(b).on_click([f = on_click_](const platform::ClickEvent& e, platform::Window& w,
                                                                       platform::App& a) { (*f)(e, w, a); });
    return std::move(b).render(window, app);
}

}  // namespace component
