#pragma once
// The code editor's context menu: which items it offers and when they are
// enabled (a pure table of the input's flags), and the kit menu built from
// them at each right click, whose chosen item is dispatched along the focus
// path.

#include <string>
#include <vector>

#include "base/input/pointer.hpp"
#include "component/native_menu/native_menu.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace org_editor {

struct ContextMenuItem {
    std::string label;         // empty for a separator
    std::string action_name;   // what a click dispatches ("input::Cut")
    bool enabled = false;
    bool separator() const { return label.empty(); }
    bool operator==(const ContextMenuItem&) const = default;
};

// "Cut", "Copy", "Paste", a separator, "Select All", enabled from the
// request's selection, mask and edit flags and whether the clipboard holds an item.
std::vector<ContextMenuItem> code_editor_menu_items(const input::RightClickMenuRequest& request,
                                                    bool clipboard_has_item);

// The editor's right-click menu builder: `menu` with the items appended,
// the clipboard read now.
component::NativeMenu code_editor_menu(component::NativeMenu menu, const input::RightClickMenuRequest& request,
                                       platform::Window& window, platform::App& app);

}  // namespace org_editor
