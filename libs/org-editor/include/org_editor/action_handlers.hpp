#pragma once
// How an Org action reaches the editor: the table of the 53 actions the editor
// handles itself (name, type, handler), which the editor's view walks to put
// one listener per action on its root, and the pattern most handlers follow:
// the input's text and cursor go to one Org operation, and an edit it returns
// is applied as one undoable edit, an offset it returns becomes the cursor,
// and nothing changes nothing (no undo step, no move).
//
// Handlers run on the UI thread inside an update of the editor; they never ask
// for the action to propagate, so an action with nothing to do is consumed.

#include <cstddef>
#include <optional>
#include <string_view>
#include <typeindex>
#include <vector>

#include "org_core/org_ops/lines.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

using ActionHandler = void (*)(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

struct OrgActionEntry {
    std::string_view name;
    std::type_index type;
    // Null while the command is still to be written; the view then leaves the
    // action to the handlers further along the dispatch path.
    ActionHandler handler;
};

// The 53 actions in the order of actions.hpp (the shell's eight are not in it).
const std::vector<OrgActionEntry>& handled_actions();
// The entry of an action name, if the editor handles it.
const OrgActionEntry* find_handled_action(std::string_view name);

// ---- the handler pattern

// `op(text, cursor)` gives an `org_ops::Edit`; a result is applied with `apply_edit`.
template <class Op>
void run_edit_op(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx, Op&& op) {
    const std::string text = editor.current_text(cx.app());
    const org_ops::Edit edit = op(std::string_view(text), editor.cursor_offset(cx.app()));
    if (edit) editor.apply_edit(edit->text, edit->cursor, window, cx);
}

// `op(text, cursor)` gives an optional offset; a result becomes the cursor.
template <class Op>
void run_navigation_op(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx, Op&& op) {
    const std::string text = editor.current_text(cx.app());
    const std::optional<std::size_t> target = op(std::string_view(text), editor.cursor_offset(cx.app()));
    if (target) editor.move_cursor_to(*target, window, cx);
}

// ---- handlers

// None, "TODO", "DONE" in turn on the heading at point.
void handle_cycle_todo(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// To the start of the next heading line, of any level.
void handle_next_visible_heading(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

}  // namespace org_editor
