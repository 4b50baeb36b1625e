// The folder pane from the keyboard: the key that moves between the panes
// gives the list the keys with a row selected; Up and Down move the
// selection, Enter (or Space) opens the note or opens and closes the folder;
// Down in the filter field goes on into the rows it leaves.
#include <algorithm>

#include "sidebar/sidebar.hpp"

#include "base/virtual_list.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

namespace {

std::optional<std::size_t> selected_index(const Sidebar& s) {
    if (!s.selected_id) return std::nullopt;
    for (std::size_t i = 0; i < s.visible_entries.size(); ++i)
        if (s.visible_entries[i].id == *s.selected_id) return i;
    return std::nullopt;
}

}  // namespace

bool Sidebar::take_keys(platform::Window& window, Cx& cx) {
    if (!focus_handle) return false;
    if (!selected_index(*this) && !visible_entries.empty()) {
        // The open note's row, else the first.
        std::size_t at = 0;
        for (std::size_t i = 0; i < visible_entries.size(); ++i)
            if (active_file && visible_entries[i].path == *active_file) at = i;
        selected_id = visible_entries[at].id;
        list_state.scroll_to_item(at, virtual_list::ScrollStrategy::Nearest);
    }
    window.focus(*focus_handle);
    cx.notify();
    return true;
}

bool Sidebar::list_has_keys(const platform::Window& window) const {
    return focus_handle && focus_handle->is_focused(window);
}

void Sidebar::select_next_row(int step, Cx& cx) {
    if (visible_entries.empty()) return;
    const std::size_t last = visible_entries.size() - 1;
    std::size_t at = 0;
    if (auto now = selected_index(*this))
        at = step < 0 ? (*now == 0 ? 0 : *now - 1) : std::min(*now + 1, last);
    else
        at = step < 0 ? last : 0;
    selected_id = visible_entries[at].id;
    list_state.scroll_to_item(at, virtual_list::ScrollStrategy::Nearest);
    cx.notify();
}

void Sidebar::activate_selected_row(platform::Window& window, Cx& cx) {
    auto at = selected_index(*this);
    if (!at) return;
    const FileEntry entry = visible_entries[*at];
    select_row(entry, window, cx);
    // A folder keeps its selection, so Down goes on into its rows.
    if (entry.is_dir) selected_id = entry.id;
}

void Sidebar::keys_from_filter(platform::Window& window, Cx& cx) {
    if (!focus_handle || visible_entries.empty()) return;
    selected_id = visible_entries.front().id;
    list_state.scroll_to_item(0, virtual_list::ScrollStrategy::Nearest);
    window.focus(*focus_handle);
    cx.notify();
}

}  // namespace quorvel
