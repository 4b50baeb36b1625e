#include "org_editor/context_menu_port.hpp"

#include "platform/app.hpp"

namespace org_editor {

std::vector<ContextMenuItem> code_editor_menu_items(const input::RightClickMenuRequest& r, bool clipboard_has_item) {
    const bool selection = r.has_selection;
    const bool editable = !r.disabled && !r.read_only;
    return {
        {"Cut", "input::Cut", selection && !r.masked && editable},
        {"Copy", "input::Copy", selection && !r.masked},
        {"Paste", "input::Paste", editable && clipboard_has_item},
        {"", "", false},
        {"Select All", "input::SelectAll", true},
    };
}

void RecordingContextMenu::show(std::vector<ContextMenuItem> items, platform::Point position, platform::Window&,
                                platform::App&) {
    items_ = std::move(items);
    position_ = position;
}

bool RecordingContextMenu::choose(const std::string& label, platform::App& app) {
    for (const auto& item : items_) {
        if (item.label != label || !item.enabled) continue;
        auto action = platform::ActionRegistry::instance().build(item.action_name);
        if (!action.ok()) return false;
        return app.dispatch_action(**action);
    }
    return false;
}

}  // namespace org_editor
