#pragma once
// One scanned file or folder of the notes folder pane, and the pane's order.
//
// A tree is a plain list of entries in pre-order: a folder entry is followed
// by all its descendants (entries of greater depth), and its subtree ends at
// the next entry whose depth is not greater. Entries carry no child lists;
// parenthood follows from order and depth. Identifiers are handed out by the
// scan and never changed by sorting, so sets of open folders and the selected
// row stay valid across a re-sort. Plain values, copied freely.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs.hpp"

namespace quorvel {

struct FileEntry {
    // Whole seconds since the Unix epoch; absent for folders, unreadable times
    // and times before the epoch.
    std::optional<std::uint64_t> modified;
    platform::fs::Path path;
    std::string name;
    // "MM/DD/YY" of the modification day in UTC; files only.
    std::optional<std::string> date_label;
    // The first lines' text; files only, absent when nothing was collected.
    std::optional<std::string> summary;
    // The note's "#+title:"; files only, absent without one.
    std::optional<std::string> title;
    std::size_t id = 0;
    std::size_t depth = 0;
    bool is_dir = false;

    bool operator==(const FileEntry&) const = default;
};

// Folders are in name order in both modes; `DateModified` puts newer files first.
enum class SortMode { Alphabetical, DateModified };

// "alphabetical" / "date_modified", the state file's words.
std::string_view sort_mode_key(SortMode mode);
// Exactly "alphabetical" is `Alphabetical`; anything else, or nothing, `DateModified`.
SortMode sort_mode_from_key(const std::optional<std::string>& key);
// The sort control's label: "Sort by Name" / "Sort by Date Modified".
std::string_view sort_mode_label(SortMode mode);

}  // namespace quorvel
