/*
 * Installs the app-wide globals and the default key bindings of the built-in components. Rows
 * naming a key, an action and a context go through bind_key_table into the app's keymap, either
 * from a component's own init or directly from the main one. The sequence in the main init is part
 * of the result, since some contexts overlap.
 */
#include "base/init.hpp"

#include "base/actions.hpp"
#include "base/focus_trap.hpp"
#include "base/global_state.hpp"
#include "base/input/key_bindings.hpp"
#include "base/key_table.hpp"
#include "base/text/text_view_state.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"

namespace {

void bind(platform::App& app, std::initializer_list<base::KeyTableRow> rows) { base::bind_key_table(app, rows); }

}  // namespace

namespace base {

namespace popover {
void init(platform::App& app) {
    // Enter and space both send Confirm with false, so a handler cannot tell them apart by the
    // action's value.
    bind(app, {{"escape", ui::Cancel{}, "Popover"},
               {"enter", ui::Confirm{false}, "Popover"},
               {"space", ui::Confirm{false}, "Popover"}});
}
}  // namespace popover

namespace combobox {
void init(platform::App& app) {
    // The secondary-enter row sends Confirm with true, which lets a handler distinguish it from
    // plain enter.
    bind(app, {{"up", ui::SelectUp{}, "Combobox"},
               {"down", ui::SelectDown{}, "Combobox"},
               {"enter", ui::Confirm{false}, "Combobox"},
               {"secondary-enter", ui::Confirm{true}, "Combobox"},
               {"escape", ui::Cancel{}, "Combobox"}});
}
}  // namespace combobox

namespace select {
void init(platform::App& app) {
    // The same keys as for Combobox, repeated because each row applies to a single named context.
    bind(app, {{"up", ui::SelectUp{}, "Select"},
               {"down", ui::SelectDown{}, "Select"},
               {"enter", ui::Confirm{false}, "Select"},
               {"secondary-enter", ui::Confirm{true}, "Select"},
               {"escape", ui::Cancel{}, "Select"}});
}
}  // namespace select

namespace tree {
void init(platform::App& app) {
    // Only the arrows are bound for this context; enter and escape have no row here.
    bind(app, {{"up", ui::SelectUp{}, "Tree"},
               {"down", ui::SelectDown{}, "Tree"},
               {"left", ui::SelectLeft{}, "Tree"},
               {"right", ui::SelectRight{}, "Tree"}});
}
}  // namespace tree

void init(platform::App& app) {
    Theme::global_mut(app);
    // Leaves an existing GlobalState alone, so popovers registered before this call stay known.
    GlobalState::init(app);
    bind(app, {{"escape", ui::Cancel{}, "Dialog"}, {"enter", ui::Confirm{false}, "Dialog"}});
    // Hands over a fresh, empty manager without looking for an existing one, unlike the
    // GlobalState step above.
    focus_trap::install_empty_manager(app);
    popover::init(app);
    bind(app, {{"escape", ui::Cancel{}, "Sheet"}});
    combobox::init(app);
    bind(app, {{"enter", ui::Confirm{false}, "ColorPicker"}, {"escape", ui::Cancel{}, "ColorPicker"}});
    select::init(app);
    input::state::init(app);
    // Also when the text inside the number input has the focus: bound after
    // the text keys, so these win over its up and down.
    bind(app, {{"up", number_input::Increment{}, "NumberInput"},
               {"down", number_input::Decrement{}, "NumberInput"},
               {"up", number_input::Increment{}, "NumberInput > Input"},
               {"down", number_input::Decrement{}, "NumberInput > Input"}});
    ::text::state::init(app);
    tree::init(app);
}

}  // namespace base
