#pragma once
// The column view: a table with one row per heading of the edited buffer and
// one column per entry of the column format in force (the COLUMNS property
// at the cursor's heading, the buffer's "#+COLUMNS:" line or the default).
// A click on a cell of an editable column edits it in place; Enter commits
// the trimmed text through the property-change callback, which writes it
// into the buffer, Escape drops it.
//
// The view never touches the buffer itself: it holds a copy of the table
// built by `refresh`, and an edit stores its value in that copy at once.
// Only the rows in view are built each frame, so a buffer of thousands of
// headings draws as cheaply as a short one. Keys reach an edit through a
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

class ColumnView {
public:
    using Cx = platform::Context<ColumnView>;
    using PropertyChange = std::function<void(std::size_t heading_offset, const std::string& property,
                                              const std::string& value, platform::Window& window, platform::App& app)>;

    static ColumnView make(Cx& cx);

    // Rebuilds the table from the text; `cursor` (a byte offset, clamped) picks
    // the heading whose column format is in force. Ends any edit.
    void refresh(std::string_view text, std::size_t cursor, Cx& cx);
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
    platform::FocusHandle focus_handle;
    // Always true here: no command switches the view to the cursor's subtree.
    bool buffer_scope = true;

private:
    platform::AnyElement render_row(std::size_t index, platform::Window& window, Cx& cx);

    PropertyChange on_property_change_;
    virtual_list::VirtualListScrollHandle list_scroll_;
    platform::ScrollHandle horizontal_scroll_;
    std::shared_ptr<const std::vector<platform::Size>> row_sizes_;
    float row_sizes_rem_ = 0;
    std::shared_ptr<platform::Subscription> keys_;
};

}  // namespace quorvel
