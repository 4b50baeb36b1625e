#pragma once
// The application's own actions: 35 unit types (no fields, every instance
// equal to every other, built from any JSON value by discarding it). Each is
// registered under its qualified name before `main`, so menus, key tables and
// keymap files can name it without an explicit registration call.
//
// Handlers live with the views that own them; `quorvel::Cut`, `Copy`, `Paste`,
// `SelectAll`, `ToggleSidebarAction` and `quorvel_keymap::NoOp` have none.
#include <string_view>
#include <vector>

#include "platform/action.hpp"

#define QUORVEL_APP_ACTION(Ns, Name)                                 \
    namespace Ns {                                                   \
    struct Name : ::platform::UnitAction<Name> {                     \
        static constexpr auto action_name = #Ns "::" #Name;          \
    };                                                               \
    PLATFORM_REGISTER_ACTION(Name);                                  \
    }

QUORVEL_APP_ACTION(quorvel, About)
QUORVEL_APP_ACTION(quorvel, CheckForUpdates)
QUORVEL_APP_ACTION(quorvel, ShareFeedback)
QUORVEL_APP_ACTION(quorvel, ToggleSettingsPanel)
QUORVEL_APP_ACTION(quorvel, Quit)
QUORVEL_APP_ACTION(quorvel, NewFile)
QUORVEL_APP_ACTION(quorvel, OpenFile)
QUORVEL_APP_ACTION(quorvel, ImportMarkdown)
QUORVEL_APP_ACTION(quorvel, Save)
QUORVEL_APP_ACTION(quorvel, SaveAs)
QUORVEL_APP_ACTION(quorvel, ExportHtml)
QUORVEL_APP_ACTION(quorvel, ExportPdf)
QUORVEL_APP_ACTION(quorvel, ExportMarkdown)
QUORVEL_APP_ACTION(quorvel, ToggleLineNumbers)
QUORVEL_APP_ACTION(quorvel, ToggleFocusMode)
QUORVEL_APP_ACTION(quorvel, TogglePreview)
QUORVEL_APP_ACTION(quorvel, ToggleBacklinks)
QUORVEL_APP_ACTION(sidebar, ToggleSidebar)
QUORVEL_APP_ACTION(graph_view, ToggleGraphView)
QUORVEL_APP_ACTION(graph_view, ExitLocalGraph)
QUORVEL_APP_ACTION(column_view, ToggleColumnView)
QUORVEL_APP_ACTION(column_view, ColumnViewCapture)
QUORVEL_APP_ACTION(quorvel, ToggleTheme)
QUORVEL_APP_ACTION(quorvel, ToggleSyntaxHighlighting)
QUORVEL_APP_ACTION(quorvel, ToggleAnimations)
QUORVEL_APP_ACTION(quorvel, PopOutPreview)
QUORVEL_APP_ACTION(quorvel, OrgEmphasize)
QUORVEL_APP_ACTION(sidebar, SetSortAlphabetical)
QUORVEL_APP_ACTION(sidebar, SetSortDateModified)
QUORVEL_APP_ACTION(quorvel, Cut)
QUORVEL_APP_ACTION(quorvel, Copy)
QUORVEL_APP_ACTION(quorvel, Paste)
QUORVEL_APP_ACTION(quorvel, SelectAll)
QUORVEL_APP_ACTION(quorvel, ToggleSidebarAction)
QUORVEL_APP_ACTION(quorvel_keymap, NoOp)

namespace quorvel {
// The qualified names of the 35 types, in the order declared above.
const std::vector<std::string_view>& app_action_names();
}  // namespace quorvel
