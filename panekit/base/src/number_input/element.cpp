/*
 * Draws a number field with a decrement and an increment button and turns clicks and key actions
 * into value steps. The buttons and the Increment and Decrement actions share one handler:
 * on_step_ if it is set, otherwise apply_number_step. That default computes the new text with
 * number_input::step_value and writes it as an edit, or emits a NumberInputEvent and leaves the
 * text alone. Rendering puts a number mask on the state before reading it to build the spin
 * button.
 */
#include "base/number_input_element.hpp"

#include "base/actions.hpp"
#include "base/input/input_base.hpp"
#include "base/number_input.hpp"
#include "platform/numbers.hpp"
#include "platform/window.hpp"

#include <fmt/format.h>

namespace base {

using platform::AnyElement;
using platform::App;
using platform::Div;
using platform::Window;

void apply_number_step(const platform::Entity<NumberInputState>& state, bool increment, App& app) {
    state.update(app, [&](NumberInputState& s, NumberInputState::Cx& cx) {
        if (s.core().disabled) return;
        // Without step settings there is no amount to add, so the request goes out as an event for
        // a listener to handle.
        if (!s.number_step) {
            cx.emit(NumberInputEvent{increment});
            return;
        }
        std::string text = s.unmask_value();
        auto next = number_input::step_value(text, increment, s.number_step->min, s.number_step->max, s.number_step->step);
        // No result means the value cannot move, as with "10" at a maximum of 10; the text stays
        // and no event is emitted.
        if (!next) return;
        if (!s.core().is_valid_input(*next)) {
            cx.emit(NumberInputEvent{increment});
            return;
        }
        // The range covers the whole text and is counted in UTF-16 units, so its end comes from
        // utf16_len and not from a byte count.
        s.edit(cx, [&](input::InputCore& c) {
            c.replace_text_in_range(input::Utf16Range{0, c.text.utf16_len()}, *next);
        });
    });
}

AnyElement NumberInput::render(Window&, App& app) && {
    state_.update(app, [](NumberInputState& s, NumberInputState::Cx&) {
        // A number field keeps a number mask; one set by its owner stays.
        if (!s.core().mask_pattern.is_number())
            s.configure().mask_pattern = input::MaskPattern::number(std::nullopt, std::nullopt);
    });
    auto state = state_;
    // The closures below run after this element has been consumed, so they share ownership of the
    // handler.
    std::shared_ptr<StepHandler> step = on_step_;
    if (!step)
        step = std::make_shared<StepHandler>([state](bool inc, Window&, App& a) { apply_number_step(state, inc, a); });
    const NumberInputState& s = state_.read(app);
    std::string text = s.core().text.to_string();
    auto value = platform::numbers::parse_f64(text);

    bool stacked = stacked_;
    auto button = [&](const char* id, bool increment, const Restyle& restyle) {
        Button b(id);
        if (restyle) b = restyle(std::move(b));
        // These settings and the flex values below are applied after restyle, so the layout of the
        // two buttons does not depend on it.
        b = std::move(b).disabled(disabled_).focusable(false).on_click(
            [step, increment](const platform::ClickEvent&, Window& w, App& a) { (*step)(increment, w, a); });
        auto& st = b.container().style();
        if (stacked) {
            // Equal growth from a zero basis gives both buttons the same height, and the zero
            // minimum lets them get shorter than their content.
            st.flex_grow = 1;
            st.flex_shrink = 1;
            st.flex_basis = platform::percent(0);
            st.min_height = platform::px(0);
        } else {
            st.flex_grow = 0;
            st.flex_shrink = 0;
            st.flex_basis = platform::auto_length();
        }
        return std::move(b).into_element();
    };
    AnyElement dec = button("decrement", false, decrement_);
    AnyElement inc = button("increment", true, increment_);

    // The zero minimum width lets long text shrink this part instead of pushing the buttons out of
    // the row.
    Div text_part = platform::div().flex_grow(1).flex_shrink(1).flex_basis(platform::percent(0)).min_w(platform::px(0));
    if (input_) text_part = std::move(text_part).child(std::move(input_));
    text_part = std::move(text_part).children(std::move(children_));

    Div row = styled::h_flex().w(platform::percent(100)).h(platform::percent(100));
    if (stacked)
        row = std::move(row).child(std::move(text_part)).child(styled::v_flex().h(platform::percent(100)).child(std::move(inc)).child(std::move(dec)));
    else
        row = std::move(row).child(std::move(dec)).child(std::move(text_part)).child(std::move(inc));

    platform::AccessibilityInfo info;
    info.role = role_name(Role::SpinButton);
    // Text that does not parse leaves the value unset; "5.50" is announced as 5.5.
    if (value) info.value = fmt::format("{}", *value);
    if (disabled_) info.states.push_back("disabled");
    bool disabled = disabled_;
    // The spin-button role replaces the wrapper's text-input role.
    Div wrapper = input::InputBase(platform::ElementId("number-input", static_cast<std::size_t>(state_.id().value)))
                      .track_focus(s.focus_handle)
                      .role(input::RoleOverride::none())
                      .child(AnyElement(std::move(row)))
                      .into_div()
                      .flex()
                      .items(platform::Align::center)
                      .accessibility(std::move(info))
                      .key_context("NumberInput")
                      .on_action<number_input::Increment>([step, disabled](const number_input::Increment&, Window& w, App& a) {
                          // A disabled field passes the action on, so an outer handler can still
                          // take it.
                          if (disabled) return a.propagate();
                          (*step)(true, w, a);
                      })
                      .on_action<number_input::Decrement>([step, disabled](const number_input::Decrement&, Window& w, App& a) {
                          if (disabled) return a.propagate();
                          (*step)(false, w, a);
                      });
    // Refined last, so the caller's style wins over the wrapper's own.
    wrapper.style().refine(style_);
    return AnyElement(std::move(wrapper));
}

}  // namespace base
