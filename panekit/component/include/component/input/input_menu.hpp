#pragma once
// The right-click menu of a text input: its items for the conditions of one
// right click, and showing them at the click.

#include <memory>
#include <string>
#include <vector>

#include "base/input/pointer.hpp"
#include "platform/action.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

// One row of the menu: an item (label key, action, enabled) or a separator.
struct InputMenuItem {
    bool separator = false;
    std::string label_key;
    std::shared_ptr<const platform::Action> action;
    bool enabled = false;
};

// The default menu: Go to Definition and Show Code Actions for a code
// editor, then Cut, Copy, Paste and Select All. Paste is enabled only when
// `clipboard_has_item`.
std::vector<InputMenuItem> default_input_menu(const input::RightClickMenuRequest& request, bool clipboard_has_item);

// Shows the default menu for `request` at its position; an empty menu shows nothing.
void show_input_menu(const input::RightClickMenuRequest& request, platform::Window& window, platform::App& app);

}  // namespace component
