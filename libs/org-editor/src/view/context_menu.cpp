/*
 * Builds the code editor's right-click menu in two steps. First the rows are worked out as plain
 * data from the request and one clipboard flag; then each row's action name goes through the
 * action registry to become an entry of the native menu. The menu is moved through every step and
 * handed back, so entries keep the order of the rows.
 */
#include "org_editor/context_menu.hpp"

#include "platform/app.hpp"
#include "platform/services.hpp"

namespace org_editor {

std::vector<ContextMenuItem> code_editor_menu_items(const input::RightClickMenuRequest& r, bool clipboard_has_item) {
    const bool selection = r.has_selection;
    const bool editable = !r.disabled && !r.read_only;
    // A read-only field with selected, unmasked text enables just Copy and Select All.
    return {
        {"Cut", "input::Cut", selection && !r.masked && editable},
        {"Copy", "input::Copy", selection && !r.masked},
        {"Paste", "input::Paste", editable && clipboard_has_item},
        {"", "", false},
        {"Select All", "input::SelectAll", true},
    };
}

component::NativeMenu code_editor_menu(component::NativeMenu menu, const input::RightClickMenuRequest& request,
                                       platform::Window&, platform::App& app) {
    const auto& clipboard = app.services().clipboard;
    const bool has_item = clipboard && clipboard->read_text().has_value();
    for (const ContextMenuItem& item : code_editor_menu_items(request, has_item)) {
        if (item.separator()) {
            menu = std::move(menu).separator();
            continue;
        }
        auto action = platform::ActionRegistry::instance().build(item.action_name);
        // A name the registry can't build drops its row; the others still appear.
        if (!action.ok()) continue;
        menu = std::move(menu).menu_with(item.label, !item.enabled, false, std::nullopt, std::move(action).value());
    }
    return menu;
}

}  // namespace org_editor
