#pragma once
// How an Org action reaches the editor: the table of the 53 actions the editor
// handles itself (name, type, handler), which the editor's view walks to put
// one listener per action on its root. The handlers are declared by topic in
// outline_commands.hpp, table_commands.hpp, link_commands.hpp and
// markup_commands.hpp; most follow the pattern of handler_pattern.hpp.
//
// Handlers run on the UI thread inside an update of the editor; they never ask
// for the action to propagate, so an action with nothing to do is consumed.

#include <string_view>
#include <typeindex>
#include <vector>

#include "org_editor/actions.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/handler_pattern.hpp"
#include "org_editor/link_commands.hpp"
#include "org_editor/markup_commands.hpp"
#include "org_editor/outline_commands.hpp"
#include "org_editor/table_commands.hpp"

namespace org_editor {

using ActionHandler = void (*)(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

struct OrgActionEntry {
    std::string_view name;
    std::type_index type;
    ActionHandler handler;
};

// The 53 actions in the order of actions.hpp (the shell's eight are not in it).
const std::vector<OrgActionEntry>& handled_actions();
// The entry of an action name, if the editor handles it.
const OrgActionEntry* find_handled_action(std::string_view name);

}  // namespace org_editor
