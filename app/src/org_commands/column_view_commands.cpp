/*
 * Carries column view data into the note's text: the whole table as a block at the cursor, or one
 * cell as a property of its heading. A cell edit depends on a place captured when the row was
 * built, which is compared with the current text before anything is written. Both writers do their
 * work inside an editor callback and report through local flags, read once that callback has
 * returned.
 */
#include "org_commands/column_view_commands.hpp"

#include "org_core/properties.hpp"

namespace quorvel {

void handle_column_view_capture(const OrgCommandContext& context, bool column_view_shown,
                                const ColumnViewPort& column_view, platform::App& app) {
    if (!column_view_shown) {
        show_message(context, "Column view is not active", app);
        return;
    }
    const std::vector<properties::ColumnDef> columns = column_view.columns();
    const std::vector<properties::ColumnViewRow> rows = column_view.rows();
    if (rows.empty() || columns.empty()) {
        show_message(context, "No column view data to capture", app);
        return;
    }
    const std::string block = properties::generate_columnview_dblock(columns, rows, std::nullopt, std::nullopt);
    // Set only inside the callback, so the success message does not appear when no editor was
    // reached.
    bool captured = false;
    (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
        const std::string text = e.current_text(cx.app());
        // Clamped so that a cursor past the end appends instead of making `append` throw.
        const std::size_t at = std::min(e.cursor_offset(cx.app()), text.size());
        std::string next;
        next.reserve(text.size() + block.size() + 1);
        next.append(text, 0, at).append("\n").append(block).append(text, at);
        e.replace_range(0, text.size(), next, w, cx);
        captured = true;
    });
    if (captured) show_message(context, "Column view captured as dynamic block", app);
}

// False covers a refused edit, an editor that was not reached and a value that needs no change;
// only a refusal shows a message.
bool apply_column_view_cell_edit(const OrgCommandContext& context, const CapturedPlace& heading, const std::string& key,
                                 const std::string& value, platform::App& app) {
    bool written = false;
    std::optional<std::string> refused;
    (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
        const std::string text = e.current_text(cx.app());
        // The row was built from a text the editor may no longer show: the
        // same document must still hold the same heading line at its offset.
        if (!heading.holds(e.document_serial(), text) || !properties::find_heading_line(text, heading.start) ||
            properties::find_heading_line(text, heading.start)->start != heading.start) {
            refused = std::string(buffer_changed_message);
            return;
        }
        auto edit = properties::set_property_in_place(text, heading.start, key, value);
        if (!edit) {
            refused = edit.error().message();
            return;
        }
        // An empty range with an empty replacement changes nothing, so no undo step is made and
        // the result stays false.
        if (edit->start == edit->end && edit->replacement.empty()) return;
        // Only the value changes, and the cursor stays on what it was on, so
        // the editor does not move: one undoable edit.
        std::size_t cursor = e.cursor_offset(cx.app());
        // Replacing bytes 10 to 13 with 5 bytes moves a cursor at 20 to 22 (20 - 3 + 5). A cursor
        // at 11, inside the old value, goes to 10, and one at 10 or before stays. For a pure
        // insertion at 10, a cursor at 10 ends up after the new text.
        if (cursor >= edit->end)
            cursor = cursor - (edit->end - edit->start) + edit->replacement.size();
        else if (cursor > edit->start)
            cursor = edit->start;
        std::string next = text;
        next.replace(edit->start, edit->end - edit->start, edit->replacement);
        e.apply_edit(next, cursor, w, cx);
        written = true;
    });
    if (refused) show_message(context, *refused, app);
    return written;
}

// Captures the whole heading line together with the document's serial, which is what
// `apply_column_view_cell_edit` later checks.
std::optional<CapturedPlace> column_view_heading(std::uint64_t document_serial, const std::string& text,
                                                 std::size_t heading_offset) {
    if (heading_offset > text.size()) return std::nullopt;
    auto line = properties::find_heading_line(text, heading_offset);
    // An offset inside a heading line is refused too: the line found must start exactly there.
    if (!line || line->start != heading_offset) return std::nullopt;
    EditorSnapshot source;
    source.text = text;
    source.document_serial = document_serial;
    return CapturedPlace::line(source, line->start, line->end);
}

}  // namespace quorvel
