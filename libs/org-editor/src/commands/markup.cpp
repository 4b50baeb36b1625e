// Property values and drawers, emphasis, checkboxes and TODO keywords.
#include <algorithm>
#include <string>

#include "org_core/org_ops.hpp"
#include "org_core/properties.hpp"
#include "org_editor/handler_pattern.hpp"
#include "org_editor/markup_commands.hpp"

namespace org_editor {

namespace {

// A whole new text with the cursor left at its byte offset (not following
// text inserted above it); the same text changes nothing.
void apply_keeping_offset(OrgEditor& editor, const std::string& old_text, const std::string& new_text,
                          platform::Window& window, OrgEditor::Cx& cx) {
    if (new_text == old_text) return;
    // The new text may be shorter, or have a multi-byte character across the old offset, so the
    // offset is fitted to the new text first.
    editor.apply_edit(new_text, char_boundary_at_or_before(new_text, editor.cursor_offset(cx.app())), window, cx);
}

// Both ends are inclusive: a span from 3 to 9 holds cursors 3 and 9 but not 10. The kind must
// match as well, so a cursor in italic text does not count for bold.
bool in_emphasis_span(std::string_view text, std::size_t cursor, org_ops::EmphasisKind kind) {
    const auto spans = org_ops::compute_inline_emphasis_ranges(text);
    return std::any_of(spans.begin(), spans.end(), [&](const org_ops::EmphasisSpan& s) {
        return s.kind == kind && s.start <= cursor && cursor <= s.end;
    });
}

}  // namespace

void cycle_property_value_impl(OrgEditor& editor, bool forward, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const std::size_t cursor = editor.cursor_offset(cx.app());
    // Elsewhere shift-left and shift-right select, as in any text.
    if (!properties::property_line_at_cursor(text, cursor)) return pass_key_on(cx);
    // On a property line whose value cannot be cycled nothing changes, and the key is not passed
    // on either.
    if (const auto cycled = properties::cycle_property_value(text, cursor, forward))
        apply_keeping_offset(editor, text, *cycled, window, cx);
}

void handle_cycle_property_value_forward(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    cycle_property_value_impl(editor, true, window, cx);
}
void handle_cycle_property_value_backward(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    cycle_property_value_impl(editor, false, window, cx);
}

void handle_insert_property_drawer(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const auto heading = properties::find_heading_at_offset(text, editor.cursor_offset(cx.app()));
    // With no heading found for the cursor, the drawer goes in at buffer level. Both calls return
    // a whole text, not an optional, so "nothing to insert" can show only as equal text, which
    // apply_keeping_offset turns into no edit.
    const std::string drawn = heading ? properties::insert_property_drawer(text, heading->offset)
                                      : properties::insert_property_drawer_buffer_level(text);
    apply_keeping_offset(editor, text, drawn, window, cx);
}

// Shared body of the emphasis toggles, which differ only in the kind they pass. A selection is
// toggled as given; without one, the cursor must already be in a span of that kind.
void toggle_emphasis_kind(OrgEditor& editor, org_ops::EmphasisKind kind, platform::Window& window,
                          OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const std::size_t cursor = editor.cursor_offset(cx.app());
    // An empty range, start equal to end, stands for no selection.
    const auto [start, end] = editor.selected_byte_range(cx.app());
    std::optional<org_ops::Selection> selection;
    if (start < end) selection = org_ops::Selection{start, end};
    // Without a selection only an existing span is unwrapped; no empty pair is typed.
    else if (!in_emphasis_span(text, cursor, kind)) return;
    // The result is not an optional, so the early return above is the only way out without an
    // edit.
    const org_ops::EditResult edit = org_ops::toggle_emphasis(text, cursor, selection, kind);
    editor.apply_edit(edit.text, edit.cursor, window, cx);
}

void handle_toggle_bold(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    toggle_emphasis_kind(editor, org_ops::EmphasisKind::Bold, window, cx);
}
void handle_toggle_italic(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    toggle_emphasis_kind(editor, org_ops::EmphasisKind::Italic, window, cx);
}
void handle_toggle_underline(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    toggle_emphasis_kind(editor, org_ops::EmphasisKind::Underline, window, cx);
}
void handle_toggle_code(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    toggle_emphasis_kind(editor, org_ops::EmphasisKind::Code, window, cx);
}
void handle_toggle_verbatim(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    toggle_emphasis_kind(editor, org_ops::EmphasisKind::Verbatim, window, cx);
}
void handle_toggle_strikethrough(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    toggle_emphasis_kind(editor, org_ops::EmphasisKind::StrikeThrough, window, cx);
}

void handle_toggle_checkbox(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    // A footnote at the cursor takes precedence, so a checkbox there is not toggled. The offset
    // found here serves only as a test: handle_footnote_jump works it out again from the same text
    // and also pushes the mark that leads back.
    if (org_ops::footnote_jump(text, editor.cursor_offset(cx.app()))) {
        handle_footnote_jump(editor, window, cx);
        return;
    }
    run_edit_op(editor, window, cx, org_ops::toggle_checkbox);
}

// The operation sees only the text and the cursor offset, so unlike in the emphasis toggles a
// selection has no say in which keyword changes.
void handle_cycle_todo(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_edit_op(editor, window, cx, org_ops::cycle_todo_keyword);
}

}  // namespace org_editor
