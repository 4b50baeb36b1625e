/*
 * Gives the text selection calls a form that does nothing: no scope is tracked, the selected text
 * is always empty, and the layer draws a bare div with a fixed id.
 */
#include "base/text_selection.hpp"

#include "platform/div.hpp"

namespace base {

void TextSelection::activate_scope(std::optional<platform::FocusId>, platform::Window&, platform::App&) {}

std::string TextSelection::selected_text(platform::Window&, platform::App&) { return {}; }

platform::AnyElement TextSelectionLayer::render(platform::Window&, platform::App&) && {
    return platform::AnyElement(platform::div().id("window-text-selection"));
}

platform::AnyElement TextSelectionLayer::into_element() && { return platform::component(std::move(*this)); }

}  // namespace base
