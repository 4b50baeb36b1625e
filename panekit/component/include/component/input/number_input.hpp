#pragma once
// The framed number input: the base number input (a decrement button, the
// number text, an increment button) in the frame language of `Input`, with
// the text drawn by an unframed, centred inner `Input` over the same state.
// Disabled, it is drawn at half opacity with a half-transparent border and no
// focus ring. Render-once; UI thread only.

#include "component/input/input.hpp"

namespace component {

class NumberInput {
public:
    explicit NumberInput(platform::Entity<SingleLineState> state) : state_(std::move(state)) {}

    NumberInput style(const std::function<void(platform::StyleRefinement&)>& f) && {
        f(style_);
        return std::move(*this);
    }
    NumberInput size(ComponentSize s) && { size_ = s; return std::move(*this); }
    NumberInput prefix(platform::AnyElement e) && { prefix_ = std::move(e); return std::move(*this); }
    NumberInput suffix(platform::AnyElement e) && { suffix_ = std::move(e); return std::move(*this); }
    NumberInput appearance(bool on) && { appearance_ = on; return std::move(*this); }
    NumberInput focus_bordered(bool on) && { focus_bordered_ = on; return std::move(*this); }
    NumberInput disabled(bool on) && { disabled_ = on; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Entity<SingleLineState> state_;
    platform::StyleRefinement style_;
    ComponentSize size_ = ComponentSize::Medium();
    std::optional<platform::AnyElement> prefix_;
    std::optional<platform::AnyElement> suffix_;
    bool appearance_ = true;
    bool focus_bordered_ = true;
    bool disabled_ = false;
};

}  // namespace component
