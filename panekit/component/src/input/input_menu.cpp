/*
 * Decides what a right-click on a text input offers and brings up the native menu. A request
 * carries the field's state as flags; a caller's builder may turn it into a menu of its own, and
 * otherwise a default item list is made from the flags and translated entry by entry. Both routes
 * meet at the end, where an empty menu is dropped and any other is shown at the request's
 * coordinates.
 */
#include "component/input/input_menu.hpp"

#include "component/i18n.hpp"
#include "base/input/actions.hpp"
#include "platform/app.hpp"
#include "platform/services.hpp"

namespace component {

namespace {
template <class A>
InputMenuItem item(const char* key, bool enabled) {
    return InputMenuItem{false, key, std::make_shared<const A>(), enabled};
}
InputMenuItem separator() { return InputMenuItem{true, {}, nullptr, false}; }
}  // namespace

// Disabled, read-only and masked each rule out different entries. A read-only field with a
// selection still offers Copy and Select All, while Cut and Paste are greyed out; a masked one
// blocks Cut and Copy but still takes a Paste.
std::vector<InputMenuItem> default_input_menu(const input::RightClickMenuRequest& r, bool clipboard_has_item) {
    std::vector<InputMenuItem> items;
    const bool editable = !r.disabled && !r.read_only;
    if (r.code_editor) {
        items.push_back(item<input::GoToDefinition>("Input.Go to Definition", r.can_go_to_definition && !r.disabled));
        items.push_back(item<input::ToggleCodeActions>("Input.Show Code Actions", r.has_code_actions && editable));
        items.push_back(separator());
    }
    items.push_back(item<input::Cut>("Input.Cut", r.has_selection && editable && !r.masked));
    items.push_back(item<input::Copy>("Input.Copy", r.has_selection && !r.masked));
    items.push_back(item<input::Paste>("Input.Paste", editable && clipboard_has_item));
    items.push_back(separator());
    items.push_back(item<input::SelectAll>("Input.Select All", true));
    return items;
}

void show_input_menu(const input::RightClickMenuRequest& request, const ContextMenuBuilder* builder,
                     platform::Window& window, platform::App& app) {
    NativeMenu menu;
    // Both a null pointer and an empty builder lead to the default menu.
    if (builder && *builder) {
        menu = (*builder)(NativeMenu{}, request, window, app);
    } else {
        bool clipboard_has_item = false;
        // The clipboard is read only on this path, and without a clipboard service Paste stays
        // disabled.
        if (auto& clipboard = app.services().clipboard) clipboard_has_item = clipboard->read_text().has_value();
        for (const InputMenuItem& item : default_input_menu(request, clipboard_has_item)) {
            // The menu takes a disabled flag, hence the negation, and gets its own clone because
            // the item holds its action as shared and const.
            if (item.separator) menu = std::move(menu).separator();
            else menu = std::move(menu).menu_with(i18n::translate(item.label_key), !item.enabled, false, std::nullopt,
                                                  item.action->boxed_clone());
        }
    }
    if (menu.items.empty()) return;
    native_menu::show(std::move(menu), nullptr, window, app, {request.x, request.y});
}

}  // namespace component
