#pragma once
// The start-up of the kit's component layer and its key tables.
//
// `component::init` runs, in order: the theme start-up, the kit's shared
// state, the "Root" keys, the base layer's start-up, the framed inputs'
// language provider, the "DatePicker" keys, the dock panel registry, the
// "List" and "Command" keys, the desktop notification response handler, and
// the "AppMenuBar", "PopupMenu" and "DataTable" keys. Each table is bound in
// one call, in row order. The application runs it at start-up and again on
// every key-binding reload right after clearing all bindings, so the kit's
// tables precede the application's; the globals that must survive a reload
// (theme, shared state, panel registry) are only created when absent.
//
// "Command", "AppMenuBar" and "DataTable" are bound although no kit element
// carries those contexts yet, so that one that does gets the bindings.
// UI thread only.

namespace platform {
class App;
}

namespace component {
void init(platform::App& app);
}

namespace root {
// "Root": tab, shift-tab, cmd-c.
void init(platform::App& app);
}

namespace date_picker {
// "DatePicker": enter, escape, delete, backspace.
void init(platform::App& app);
}

namespace dock {
// Installs an empty panel registry unless one is installed; no keys.
void init(platform::App& app);
}

namespace list {
// "List": escape, enter, secondary-enter, up, down.
void init(platform::App& app);
}

namespace command::state {
// "Command": escape, enter, up, down.
void init(platform::App& app);
}

namespace app_menu_bar {
// "AppMenuBar": escape, left, right.
void init(platform::App& app);
}

namespace popup_menu {
// "PopupMenu": enter, escape, up, down, left, right.
void init(platform::App& app);
}

namespace data_table {
// "DataTable": escape, arrows, home, end, page up and down, tab, shift-tab.
void init(platform::App& app);
}
