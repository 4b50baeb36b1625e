/*
 * Prepares an App for the component kit: theme, global state, key bindings, panel registry,
 * notification responses and icons. component::init is the entry point and calls the smaller init
 * functions one after another. Most of those just hand base::bind_key_table rows of key, action
 * and context name, so a key such as escape can appear once per context.
 */
#include "component/init.hpp"

#include "component/dock.hpp"
#include "component/icon.hpp"
#include "component/input/language_config.hpp"
#include "component/notification.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "base/actions.hpp"
#include "base/global_state.hpp"
#include "base/init.hpp"
#include "base/input/actions.hpp"
#include "base/key_table.hpp"
#include "base/panel_registry.hpp"
#include "platform/app.hpp"
#include "platform/services.hpp"

namespace root {
void init(platform::App& app) {
    // Copy is bound here in the "Root" context, beside the two tab keys.
    base::bind_key_table(app, {{"tab", Tab{}, "Root"}, {"shift-tab", TabPrev{}, "Root"}, {"cmd-c", input::Copy{}, "Root"}});
}
}  // namespace root

namespace date_picker {
void init(platform::App& app) {
    // Delete and backspace carry the same action, so its handler cannot tell which key was
    // pressed.
    base::bind_key_table(app, {{"enter", ui::Confirm{false}, "DatePicker"},
                               {"escape", ui::Cancel{}, "DatePicker"},
                               {"delete", input::Delete{}, "DatePicker"},
                               {"backspace", input::Delete{}, "DatePicker"}});
}
}  // namespace date_picker

namespace dock {
void init(platform::App& app) {
    // An existing registry is left alone, so calling this again, or after the program has set its
    // own, does not replace it.
    if (!app.has_global<base::PanelRegistry>()) app.set_global(base::PanelRegistry::make());
}
}  // namespace dock

namespace list {
void init(platform::App& app) {
    // Enter and secondary-enter send the same Confirm action and differ only in its flag, false
    // for the first and true for the second.
    base::bind_key_table(app, {{"escape", ui::Cancel{}, "List"},
                               {"enter", ui::Confirm{false}, "List"},
                               {"secondary-enter", ui::Confirm{true}, "List"},
                               {"up", ui::SelectUp{}, "List"},
                               {"down", ui::SelectDown{}, "List"}});
}
}  // namespace list

namespace command::state {
void init(platform::App& app) {
    // Unlike the "List" table, this one has no secondary-enter row, so Confirm is bound with false
    // only.
    base::bind_key_table(app, {{"escape", ui::Cancel{}, "Command"},
                               {"enter", ui::Confirm{false}, "Command"},
                               {"up", ui::SelectUp{}, "Command"},
                               {"down", ui::SelectDown{}, "Command"}});
}
}  // namespace command::state

namespace app_menu_bar {
void init(platform::App& app) {
    // Binds only left, right and escape; up, down and enter are bound in the "PopupMenu" context
    // instead.
    base::bind_key_table(app, {{"escape", ui::Cancel{}, "AppMenuBar"},
                               {"left", ui::SelectLeft{}, "AppMenuBar"},
                               {"right", ui::SelectRight{}, "AppMenuBar"}});
}
}  // namespace app_menu_bar

namespace button {
void init(platform::App& app) {
    // Both keys give an identical Confirm{false}, so keyboard activation looks the same to the
    // handler.
    base::bind_key_table(app, {{"enter", ui::Confirm{false}, "Button"}, {"space", ui::Confirm{false}, "Button"}});
}
}  // namespace button

namespace popup_menu {
void init(platform::App& app) {
    // Left and right send the same actions as in "AppMenuBar", told apart by the context alone.
    base::bind_key_table(app, {{"enter", ui::Confirm{false}, "PopupMenu"},
                               {"escape", ui::Cancel{}, "PopupMenu"},
                               {"up", ui::SelectUp{}, "PopupMenu"},
                               {"down", ui::SelectDown{}, "PopupMenu"},
                               {"left", ui::SelectLeft{}, "PopupMenu"},
                               {"right", ui::SelectRight{}, "PopupMenu"}});
}
}  // namespace popup_menu

namespace data_table {
void init(platform::App& app) {
    // Left and right send column actions here, not the SelectLeft and SelectRight used by the
    // menus. Tab and shift-tab repeat them, so shift-tab does what left does.
    base::bind_key_table(app, {{"escape", ui::Cancel{}, "DataTable"},
                               {"up", ui::SelectUp{}, "DataTable"},
                               {"down", ui::SelectDown{}, "DataTable"},
                               {"left", ui::SelectPrevColumn{}, "DataTable"},
                               {"right", ui::SelectNextColumn{}, "DataTable"},
                               {"home", ui::SelectFirst{}, "DataTable"},
                               {"end", ui::SelectLast{}, "DataTable"},
                               {"pageup", ui::SelectPageUp{}, "DataTable"},
                               {"pagedown", ui::SelectPageDown{}, "DataTable"},
                               {"tab", ui::SelectNextColumn{}, "DataTable"},
                               {"shift-tab", ui::SelectPrevColumn{}, "DataTable"}});
}
}  // namespace data_table

namespace component {

// The theme comes first and the icons last. A new component with key bindings needs its own init
// call in this list, or its table is never bound.
void init(platform::App& app) {
    theme::init(app);
    base::GlobalState::init(app);
    root::init(app);
    base::init(app);
    language_config::init(app);
    date_picker::init(app);
    dock::init(app);
    list::init(app);
    command::state::init(app);
    // The notification service can be null; the handler is then skipped and the remaining steps
    // still run.
    if (auto& notifications = app.services().notifications)
        notifications->set_response_handler(&SystemNotificationRegistry::handle_response);
    app_menu_bar::init(app);
    popup_menu::init(app);
    data_table::init(app);
    button::init(app);
    // The kit's icons are drawn from the program's embedded assets.
    register_icons(app);
}

}  // namespace component
