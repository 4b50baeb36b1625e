#include "org_editor/context_menu.hpp"

#include "component/native_menu/native_menu.hpp"
#include "platform/app.hpp"
#include "platform/services.hpp"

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

void show_code_editor_menu(const input::RightClickMenuRequest& request, platform::Window& window, platform::App& app) {
    const auto& clipboard = app.services().clipboard;
    const bool has_item = clipboard && clipboard->read_text().has_value();
    component::NativeMenu menu;
    for (const ContextMenuItem& item : code_editor_menu_items(request, has_item)) {
        if (item.separator()) {
            menu = std::move(menu).separator();
            continue;
        }
        auto action = platform::ActionRegistry::instance().build(item.action_name);
        if (!action.ok()) continue;
        menu = std::move(menu).menu_with(item.label, !item.enabled, false, std::nullopt, std::move(action).value());
    }
    native_menu::show(std::move(menu), nullptr, window, app, {request.x, request.y});
}

}  // namespace org_editor
