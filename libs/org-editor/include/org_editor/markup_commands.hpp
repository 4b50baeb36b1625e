#pragma once
// The remaining commands on the text at point: footnotes (jump, insert,
// delete, renumber, sort), property values and drawers, the timestamp
// prompt, the six emphasis toggles, checkboxes and TODO keywords.
//
// They follow the handler pattern: one Org operation, its edit applied as
// one undo step, nothing changed when it gives nothing. The jumps push the
// cursor on the mark ring first. UI thread.

#include "org_core/org_ops/inline_markup.hpp"
#include "org_editor/editor.hpp"

namespace org_editor {

// Reference to definition and back; the cursor is pushed on the mark ring.
void handle_footnote_jump(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// Renumbers, then sorts the definitions, as one edit.
void handle_footnote_menu(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_insert_footnote(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_delete_footnote(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// Both move the cursor to the start of the text.
void handle_renumber_footnotes(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_sort_footnote_definitions(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// The next (forward) or previous allowed value of the drawer property on the
// cursor's line; the cursor keeps its byte offset.
void cycle_property_value_impl(OrgEditor& editor, bool forward, platform::Window& window, OrgEditor::Cx& cx);
void handle_cycle_property_value_forward(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_cycle_property_value_backward(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// An empty drawer under the heading at point, or before the first heading.
void handle_insert_property_drawer(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// Opens the date prompt on today (local time, the app's clock), 8 px under
// the cursor's line when the input has been painted, and keeps the text and
// cursor to commit against.
void handle_insert_timestamp(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// With a selection: its markers removed, or added around it. Without one:
// the markers of the span of that kind around the cursor removed; nothing
// when there is no such span.
void toggle_emphasis_kind(OrgEditor& editor, org_ops::EmphasisKind kind, platform::Window& window,
                          OrgEditor::Cx& cx);
void handle_toggle_bold(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_toggle_italic(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_toggle_underline(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_toggle_code(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_toggle_verbatim(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_toggle_strikethrough(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// C-c C-c: on a footnote the footnote jump, else the item's checkbox.
void handle_toggle_checkbox(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// None, "TODO", "DONE" in turn on the heading at point.
void handle_cycle_todo(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

}  // namespace org_editor
