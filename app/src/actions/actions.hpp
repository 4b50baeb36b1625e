#pragma once
// The application's own actions: 38 unit types (no fields, every instance
// equal to every other, built from any JSON value by discarding it). Each is
// registered under its qualified name before `main`, so menus, key tables and
// keymap files can name it without an explicit registration call.
//
// Handlers live with the views that own them; `quorvel::Cut`, `Copy`, `Paste`,
// `SelectAll`, `ToggleSidebarAction` and `quorvel_keymap::NoOp` have none.
#include <string_view>
#include <vector>

#include "platform/action.hpp"

// Every application action as (namespace, name), in one list: declared and
// registered here; their registration is defined once, and their names listed,
// in actions.cpp.
#define QUORVEL_APP_ACTIONS(X)           \
    X(quorvel, About)                    \
    X(quorvel, CheckForUpdates)          \
    X(quorvel, ShareFeedback)            \
    X(quorvel, ToggleSettingsPanel)      \
    X(quorvel, Quit)                     \
    X(quorvel, NewFile)                  \
    X(quorvel, OpenFile)                 \
    X(quorvel, ImportMarkdown)           \
    X(quorvel, Save)                     \
    X(quorvel, SaveAs)                   \
    X(quorvel, ExportHtml)               \
    X(quorvel, ExportPdf)                \
    X(quorvel, ExportMarkdown)           \
    X(quorvel, ToggleLineNumbers)        \
    X(quorvel, ToggleFocusMode)          \
    X(quorvel, TogglePreview)            \
    X(quorvel, ToggleBacklinks)          \
    X(sidebar, ToggleSidebar)            \
    X(graph_view, ToggleGraphView)       \
    X(graph_view, ExitLocalGraph)        \
    X(column_view, ToggleColumnView)     \
    X(column_view, ColumnViewCapture)    \
    X(quorvel, ToggleTheme)              \
    X(quorvel, ToggleSyntaxHighlighting) \
    X(quorvel, ToggleAnimations)         \
    X(quorvel, PopOutPreview)            \
    X(quorvel, OrgEmphasize)             \
    X(sidebar, SetSortAlphabetical)      \
    X(sidebar, SetSortDateModified)      \
    X(quorvel, Cut)                      \
    X(quorvel, Copy)                     \
    X(quorvel, Paste)                    \
    X(quorvel, SelectAll)                \
    X(quorvel, ToggleSidebarAction)      \
    X(quorvel, FocusNextPanel)           \
    X(quorvel, FocusPreviousPanel)       \
    X(quorvel, FocusEditor)              \
    X(quorvel_keymap, NoOp)

#define QUORVEL_APP_ACTION(Ns, Name)                                 \
    namespace Ns {                                                   \
    struct Name : ::platform::UnitAction<Name> {                     \
        static constexpr auto action_name = #Ns "::" #Name;          \
    };                                                               \
    PLATFORM_REGISTER_ACTION(Name);                                  \
    }
QUORVEL_APP_ACTIONS(QUORVEL_APP_ACTION)
#undef QUORVEL_APP_ACTION

namespace quorvel {
// The qualified names of the 38 types, in the order declared above.
const std::vector<std::string_view>& app_action_names();
}  // namespace quorvel
