#pragma once
// The window-wide text selection as the window root reaches it: activating
// the selection's scope, reading the selected text, and the layer element
// that drives the selection's gestures.
//
// Read-only text (rich text views) takes part in this selection; text inputs
// keep their own. Until selectable read-only text exists nothing can be
// selected window-wide: activating a scope does nothing, the selected text is
// always empty (so the root's copy lets the action propagate), and the layer
// draws nothing and installs no listeners. UI thread only.

#include "platform/focus.hpp"
#include "platform/element.hpp"

#include <optional>
#include <string>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace base {

class TextSelection {
public:
    // Makes `scope` (none: the whole window) the active scope of the window's selection.
    static void activate_scope(std::optional<platform::FocusId> scope, platform::Window& window, platform::App& app);
    // The selected pieces joined with line feeds; empty when nothing is selected.
    static std::string selected_text(platform::Window& window, platform::App& app);
};

// Element id "window-text-selection".
class TextSelectionLayer {
public:
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() &&;
};

}  // namespace base
