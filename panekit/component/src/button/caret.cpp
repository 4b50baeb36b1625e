/*
 * Draws a chevron-down icon in the caret's own size and colour, consuming the caret.
 */
#include "component/caret.hpp"

#include "component/icon.hpp"

namespace component {

platform::AnyElement Caret::render(platform::Window&, platform::App&) && {
    return Icon::build(IconName::ChevronDown).size(size_).color(color_).into_element();
}

}  // namespace component
