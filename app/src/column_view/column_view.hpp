#pragma once
// The column view: a table with one row per heading of the edited buffer and
// one column per entry of the column format in force (the COLUMNS property
// at the cursor's heading, the buffer's "#+COLUMNS:" line or the default).
// A click on a cell of an editable column edits it in place: the old value
// shows selected, so the first typed character replaces it (an arrow key
// keeps it and types after it), and a caret marks where typing goes; Enter
// commits the trimmed text through the property-change callback, which
// writes it into the buffer, Escape drops it.
//
// The view never touches the buffer itself: it holds a copy of the table
// built by `refresh`, and an edit stores its value in that copy at once.
// Only the rows in view are built each frame, so a buffer of thousands of
// headings draws as cheaply as a short one; the table itself may be built on
// any thread (`build_column_view_table`) and handed over with `set_table`. Keys reach an edit through a
// keystroke interceptor that acts only while the view holds the focus and a
// cell is being edited; command chords (control, alt, Super) pass on to the
// key bindings. UI thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/scroll_handles.hpp"
#include "org_core/properties.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/keystroke.hpp"
#include "platform/subscription.hpp"

namespace quorvel {

// Columns whose values come from the heading line or the outline, not from a
// property drawer: their cells do not edit. The name is compared upper-cased.
bool is_read_only_column(std::string_view property);
// 8 px per width unit of the format, 96 px without one.
float column_width(const properties::ColumnDef& column);
// What a data cell shows: ITEM values indented by two blanks per level below the first.
std::string column_cell_text(const properties::ColumnDef& column, const properties::ColumnViewRow& row,
                             std::size_t column_index);
// The header: the title (or the property name), "*" after it for a summary column.
std::string column_header_text(const properties::ColumnDef& column);
// The width a column is drawn at: its format width, widened by up to 40 px
// so that a header of `header_width` px of text (padding and border aside)
// is shown whole.
float fitted_column_width(const properties::ColumnDef& column, float header_width, float rem);

// What the panel shows for a text: the column format in force at the
// cursor's heading and its rows with the summaries filled in. Plain data,
// built by a pure function that any thread may call.
struct ColumnViewTable {
    std::vector<properties::ColumnDef> columns;
    std::vector<properties::ColumnViewRow> rows;
};
ColumnViewTable build_column_view_table(std::string_view text, std::size_t cursor, bool buffer_scope);

// How `after` differs from `before` when the change lies in lines no column
// reads (prose, lists, tables: no heading line, no drawer or property line,
// no "#+" keyword line, before or after): the table stays as it is, and the
// offsets at or past `old_end` of `before` move by `delta`. None when the
// table must be built again.
struct EditOutsideColumns {
    std::size_t old_end = 0;
    std::ptrdiff_t delta = 0;
    bool operator==(const EditOutsideColumns&) const = default;
};
std::optional<EditOutsideColumns> edit_outside_columns(std::string_view before, std::string_view after);

class ColumnView {
public:
    using Cx = platform::Context<ColumnView>;
    using PropertyChange = std::function<void(std::size_t heading_offset, const std::string& property,
                                              const std::string& value, platform::Window& window, platform::App& app)>;

    static ColumnView make(Cx& cx);

    // Rebuilds the table from the text; `cursor` (a byte offset, clamped) picks
    // the heading whose column format is in force. Ends any edit.
    void refresh(std::string_view text, std::size_t cursor, Cx& cx);
    // Shows a table built from the text (by `build_column_view_table`); ends
    // any edit, unless `keep_edit` and the table still has the edited cell's
    // row and column as they were (the same number of rows, the same columns,
    // the row at the same level): a table that followed typing in the note
    // does not take away a cell being typed into.
    void set_table(ColumnViewTable table, Cx& cx, bool keep_edit = false);
    // The note changed where no column reads (`edit_outside_columns`): the
    // rows' heading offsets follow; an edit in progress goes on.
    void follow_edit(const EditOutsideColumns& edit, Cx& cx);
    // Edits the cell, unless its column is read-only; drops an unsaved edit elsewhere.
    void start_editing(std::size_t row, std::size_t column, Cx& cx);
    // True when the key was taken by the edit in progress.
    bool handle_key_down(const platform::Keystroke& key, platform::Window& window, Cx& cx);
    void on_property_change(PropertyChange callback) { on_property_change_ = std::move(callback); }

    platform::AnyElement render_header_cell(const properties::ColumnDef& column, platform::Window& window, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // The row height every data row has, for the list that draws only the rows in view.
    static float row_height(float rem);

    std::optional<std::pair<std::size_t, std::size_t>> editing;
    std::vector<properties::ColumnDef> columns;
    std::vector<properties::ColumnViewRow> rows;
    std::string edit_buffer;
    // The cell's old value is still whole and selected: the first typed
    // character replaces it, backspace clears it.
    bool edit_selected = false;
    platform::FocusHandle focus_handle;
    // Always true here: no command switches the view to the cursor's subtree.
    bool buffer_scope = true;

private:
    platform::AnyElement render_row(std::size_t index, platform::Window& window, Cx& cx);
    platform::AnyElement render_edited_text(platform::Window& window, Cx& cx) const;
    // The drawn width of each column, measured once per table and rem size.
    const std::vector<float>& widths(platform::Window& window, Cx& cx);

    PropertyChange on_property_change_;
    virtual_list::VirtualListScrollHandle list_scroll_;
    platform::ScrollHandle horizontal_scroll_;
    std::shared_ptr<const std::vector<platform::Size>> row_sizes_;
    float row_sizes_rem_ = 0;
    std::vector<float> widths_;
    float widths_rem_ = 0;
    std::shared_ptr<platform::Subscription> keys_;
};

}  // namespace quorvel
