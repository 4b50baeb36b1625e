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
    bool captured = false;
    (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
        const std::string text = e.current_text(cx.app());
        const std::size_t at = std::min(e.cursor_offset(cx.app()), text.size());
        std::string next;
        next.reserve(text.size() + block.size() + 1);
        next.append(text, 0, at).append("\n").append(block).append(text, at);
        e.replace_range(0, text.size(), next, w, cx);
        captured = true;
    });
    if (captured) show_message(context, "Column view captured as dynamic block", app);
}

void apply_column_view_cell_edit(const OrgCommandContext& context, ColumnViewPort& column_view,
                                 std::size_t heading_offset, const std::string& key, const std::string& value,
                                 platform::App& app) {
    bool stale = false, written = false;
    std::optional<std::string> refused;
    (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
        const std::string text = e.current_text(cx.app());
        // The row was built from an earlier text: its offset must still open a
        // heading line (a line start is always a character boundary).
        auto heading = heading_offset <= text.size() ? properties::find_heading_line(text, heading_offset) : std::nullopt;
        if (!heading || heading->start != heading_offset) {
            stale = true;
            return;
        }
        auto next = properties::set_property(text, heading_offset, key, value);
        if (!next) {
            refused = next.error().message();
            return;
        }
        if (*next != text) {
            e.replace_range(0, text.size(), *next, w, cx);
            written = true;
        }
    });
    if (refused) show_message(context, *refused, app);
    // A new drawer moves every heading after it: the panel reads the offsets
    // again, or the next edit of a row below would find its heading gone.
    if (stale || refused || written) {
        if (auto now = snapshot_editor(context, app)) column_view.refresh(now->text, now->cursor, app);
    }
}

}  // namespace quorvel
