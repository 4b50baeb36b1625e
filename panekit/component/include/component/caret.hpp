#pragma once
// The dropdown caret of buttons and pickers: "icons/chevron-down.svg" at a
// component size, in the given colour. A render-once component.

#include "component/size.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"

namespace component {

class Caret {
public:
    Caret(ComponentSize size, platform::Hsla color) : size_(size), color_(color) {}
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    ComponentSize size_;
    platform::Hsla color_;
};

}  // namespace component
