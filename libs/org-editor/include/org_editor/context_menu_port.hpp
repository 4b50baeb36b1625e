#pragma once
// The code editor's context menu: which items it offers and when they are
// enabled (a pure table of the input's flags), and the port that shows them,
// so the drawn fallback menu of the window root can take over from the
// recording one here.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/input/pointer.hpp"
#include "platform/action.hpp"
#include "platform/geometry.hpp"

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

class ContextMenuPort {
public:
    virtual ~ContextMenuPort() = default;
    // Shows the items at `position` (window pixels); a chosen enabled item's
    // action is dispatched along the focus path.
    virtual void show(std::vector<ContextMenuItem> items, platform::Point position, platform::Window& window,
                      platform::App& app) = 0;
};

// Until the window root's fallback menu lands: keeps the last menu asked for,
// and can choose one of its items as a click would.
class RecordingContextMenu final : public ContextMenuPort {
public:
    void show(std::vector<ContextMenuItem> items, platform::Point position, platform::Window& window,
              platform::App& app) override;
    const std::vector<ContextMenuItem>& items() const { return items_; }
    platform::Point position() const { return position_; }
    // Dispatches the item's action when it exists and is enabled; answers whether it did.
    bool choose(const std::string& label, platform::App& app);

private:
    std::vector<ContextMenuItem> items_;
    platform::Point position_;
};

}  // namespace org_editor
