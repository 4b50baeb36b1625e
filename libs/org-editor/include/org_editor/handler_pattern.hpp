#pragma once
// The pattern most command handlers follow: the input's text and cursor go to
// one Org operation; an edit it returns is applied as one undoable edit, an
// offset it returns becomes the cursor, and nothing changes nothing (no undo
// step, no move). UI thread, inside an update of the editor.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "org_core/org_ops/lines.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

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

// For a key shared with another command: where this command does not apply
// the key goes on to the next binding of the same keys (the input's own
// selection or line break, or the outline command bound beside a table one).
inline void pass_key_on(OrgEditor::Cx& cx) { cx.app().propagate(); }

// The largest offset not after `offset` that starts a character of `text`
// (for cursors kept at their byte offset across a change of the text).
std::size_t char_boundary_at_or_before(std::string_view text, std::size_t offset);

}  // namespace org_editor
