#pragma once
// The right-click menu of a text input: its items for the conditions of one
// right click, and showing them at the click. A caller may build the menu
// itself (the Org editor does); then the default items are not used.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/input/pointer.hpp"
#include "component/native_menu/native_menu.hpp"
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

// A caller's menu: given an empty menu and the conditions of the click (read
// when the menu opens), answers the menu to show.
using ContextMenuBuilder = std::function<NativeMenu(NativeMenu, const input::RightClickMenuRequest&,
                                                    platform::Window&, platform::App&)>;

// Shows at the request's position the menu `builder` answers, or the default
// menu without a builder; an empty menu shows nothing (the default is not
// used in its place).
void show_input_menu(const input::RightClickMenuRequest& request, const ContextMenuBuilder* builder,
                     platform::Window& window, platform::App& app);

}  // namespace component
