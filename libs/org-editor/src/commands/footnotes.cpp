// Footnote commands.
#include <string>

#include "org_core/org_ops.hpp"
#include "org_editor/editor_messages.hpp"
#include "org_editor/handler_pattern.hpp"
#include "org_editor/markup_commands.hpp"

namespace org_editor {

namespace {

// Renumbering and sorting do not take the cursor: their edits start the cursor at 0.
template <class Op>
void run_whole_text_op(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx, Op&& op) {
    // The lambda accepts the cursor offset that run_edit_op supplies and drops it, which lets an
    // operation that takes only the text fit the same runner.
    run_edit_op(editor, window, cx, [&](std::string_view text, std::size_t) { return op(text); });
}

}  // namespace

void handle_footnote_jump(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    if (const auto to = org_ops::footnote_jump(text, editor.cursor_offset(cx.app()))) {
        // The mark goes in before the cursor moves, as the call is given no offset of its own. It
        // is pushed only once a target is known, so a jump that finds nothing adds no mark.
        editor.push_mark_ring(cx);
        editor.move_cursor_to(*to, window, cx);
    }
}

void handle_footnote_menu(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const org_ops::Edit renumbered = org_ops::renumber_footnotes(text);
    // Sorting starts from the renumbered text if there is one, so a sorted result already holds
    // both changes and a single edit applies them. When neither step has a result, the editor is
    // left alone.
    const org_ops::Edit sorted = org_ops::sort_footnote_definitions(renumbered ? renumbered->text : text);
    if (sorted) {
        editor.apply_edit(sorted->text, sorted->cursor, window, cx);
    } else if (renumbered) {
        // Keeps the user's byte offset instead of the edit's own cursor. The offset does not
        // follow the text: if "[fn:10]" before the cursor becomes "[fn:2]", offset 50 now points
        // at what stood at 51.
        editor.apply_edit(renumbered->text,
                          char_boundary_at_or_before(renumbered->text, editor.cursor_offset(cx.app())), window, cx);
    }
}

void handle_insert_footnote(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const org_ops::Edit inserted = org_ops::insert_footnote(text, editor.cursor_offset(cx.app()));
    // An empty result means no place for a footnote was found; the text stays as it is.
    if (!inserted) return show_editor_message(cx.app(), "Cannot insert a footnote here");
    editor.apply_edit(inserted->text, inserted->cursor, window, cx);
}

void handle_delete_footnote(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::delete_footnote);
}

void handle_renumber_footnotes(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_whole_text_op(editor, window, cx, org_ops::renumber_footnotes);
}

void handle_sort_footnote_definitions(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_whole_text_op(editor, window, cx, org_ops::sort_footnote_definitions);
}

}  // namespace org_editor
