// The linked-files panel from the keyboard: its entries selected by Up and
// Down over the open sections, Backlinks first.
#include <algorithm>

#include "backlinks/backlinks_panel.hpp"
#include "platform/window.hpp"

namespace quorvel {

// A row is a pair: true for a backlink or false for an outgoing link, then the index in that list.
// Two backlinks and one outgoing link, both sections open, give (true, 0), (true, 1), (false, 0);
// a folded section adds nothing. The order must match the one render draws.
std::vector<BacklinksPanel::KeyRow> BacklinksPanel::shown_rows() const {
    std::vector<KeyRow> rows;
    if (backlinks_expanded)
        for (std::size_t i = 0; i < backlinks_.size(); ++i) rows.emplace_back(true, i);
    if (outgoing_expanded)
        for (std::size_t i = 0; i < outgoing_.size(); ++i) rows.emplace_back(false, i);
    return rows;
}

// Keeps the selected row if it is still shown, else takes the first one, or none when no row is
// shown. The focus is taken even then; false means only that there is no focus handle.
bool BacklinksPanel::take_keys(platform::Window& window, Cx& cx) {
    if (!focus_handle_) return false;
    const auto rows = shown_rows();
    if (!key_row_ || std::find(rows.begin(), rows.end(), *key_row_) == rows.end())
        key_row_ = rows.empty() ? std::nullopt : std::optional<KeyRow>(rows.front());
    window.focus(*focus_handle_);
    cx.notify();
    return true;
}

bool BacklinksPanel::has_keys(const platform::Window& window) const {
    return focus_handle_ && focus_handle_->contains_focused(window);
}

// Stops at both ends instead of wrapping: with three rows, Down on index 2 stays at 2 and Up on 0
// stays at 0. When the selection is missing or no longer shown, Down starts at the first row and
// Up at the last.
void BacklinksPanel::select_next(int step, Cx& cx) {
    const auto rows = shown_rows();
    if (rows.empty()) return;
    auto at = key_row_ ? std::find(rows.begin(), rows.end(), *key_row_) : rows.end();
    std::size_t next = 0;
    if (at == rows.end()) next = step < 0 ? rows.size() - 1 : 0;
    else {
        const std::size_t now = static_cast<std::size_t>(at - rows.begin());
        next = step < 0 ? (now == 0 ? 0 : now - 1) : std::min(now + 1, rows.size() - 1);
    }
    key_row_ = rows[next];
    cx.notify();
}

// The selection is a position, not a path, and recomputing the lists leaves it alone, so the index
// may lie past the end of a shorter list and is checked here.
std::optional<std::string> BacklinksPanel::selected_path() const {
    if (!key_row_) return std::nullopt;
    const auto& list = key_row_->first ? backlinks_ : outgoing_;
    if (key_row_->second >= list.size()) return std::nullopt;
    return list[key_row_->second].path;
}

}  // namespace quorvel
