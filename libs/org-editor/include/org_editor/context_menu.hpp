#pragma once
// The code editor's context menu: which items it offers and when they are
// enabled (a pure table of the input's flags), and showing them through the
// kit's menu, whose chosen item is dispatched along the focus path.

#include <string>
#include <vector>

#include "base/input/pointer.hpp"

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

// Reads the clipboard now and shows the items at the request's window point
// (the window root's drawn menu; a window without a root shows none).
void show_code_editor_menu(const input::RightClickMenuRequest& request, platform::Window& window, platform::App& app);

}  // namespace org_editor
