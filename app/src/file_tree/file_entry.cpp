/*
 * Maps the pane's two sort modes to text and back; an absent or unknown key reads as date order,
 * so parsing never fails.
 */
#include "file_tree/file_entry.hpp"

namespace quorvel {

std::string_view sort_mode_key(SortMode mode) {
    return mode == SortMode::Alphabetical ? "alphabetical" : "date_modified";
}

SortMode sort_mode_from_key(const std::optional<std::string>& key) {
    return key && *key == "alphabetical" ? SortMode::Alphabetical : SortMode::DateModified;
}

std::string_view sort_mode_label(SortMode mode) {
    return mode == SortMode::Alphabetical ? "Sort by Name" : "Sort by Date Modified";
}

}  // namespace quorvel
