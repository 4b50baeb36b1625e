#pragma once
// The drawn number input: a single-line input state between a decrement and
// an increment button, stepped by the buttons and by number_input::Increment
// and number_input::Decrement (up and down in the "NumberInput" context).

#include "base/button_elements.hpp"
#include "base/input/state.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace base {

using NumberInputState = input::InputBaseState<input::InputMode>;

// A step the input did not carry out itself: it has no step settings, or the
// stepped text is not valid input for it.
struct NumberInputEvent {
    bool increment = false;
};

// One step of the state's value through its step settings: nothing when the
// state is disabled or the value would not move; the event instead of an edit
// when there are no step settings or the new text is refused.
void apply_number_step(const platform::Entity<NumberInputState>& state, bool increment, platform::App& app);

class NumberInput {
public:
    using StepHandler = std::function<void(bool increment, platform::Window&, platform::App&)>;
    using Restyle = std::function<Button(Button)>;

    explicit NumberInput(platform::Entity<NumberInputState> state) : state_(std::move(state)) {}

    NumberInput style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    NumberInput child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    NumberInput on_step(StepHandler f) && { on_step_ = std::make_shared<StepHandler>(std::move(f)); return std::move(*this); }
    NumberInput decrement_button(Restyle f) && { decrement_ = std::move(f); return std::move(*this); }
    NumberInput increment_button(Restyle f) && { increment_ = std::move(f); return std::move(*this); }
    // The text field, placed first in the text part.
    NumberInput input(platform::AnyElement e) && { input_ = std::move(e); return std::move(*this); }
    NumberInput disabled(bool on) && { disabled_ = on; return std::move(*this); }
    // Buttons in a column after the text (increment on top) instead of on either side.
    NumberInput stacked(bool on) && { stacked_ = on; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Entity<NumberInputState> state_;
    platform::StyleRefinement style_;
    std::vector<platform::AnyElement> children_;
    std::shared_ptr<StepHandler> on_step_;
    Restyle decrement_, increment_;
    platform::AnyElement input_;
    bool disabled_ = false;
    bool stacked_ = false;
};

}  // namespace base
