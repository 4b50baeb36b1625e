#pragma once
// The folder pane's row rules, free of the view: icons, the row menu's
// items, the slide of rows inside an opening or closing folder, and the
// checks of a drag-and-drop move. Pure functions; any thread.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "file_tree/file_entry.hpp"
#include "platform/fs.hpp"

namespace quorvel {

// "icons/folder-open.svg" / "icons/folder.svg" for folders, "icons/image.svg"
// for the image extensions (exact case), else "icons/file.svg".
std::string_view row_icon(const FileEntry& entry, bool expanded);
// Org rows (extension exactly "org") are the tall rows with a summary box.
bool is_org_row(const FileEntry& entry);

enum class RowCommand { NewFile, NewFolder, Rename, Separator, AddToFavorites, Delete };
struct RowMenuItem {
    RowCommand command;
    std::string_view label;
    std::string_view icon;
};
// The row menu: each command whose callback is set, the separator and
// "Add to Favorites" always.
std::vector<RowMenuItem> row_menu_items(bool new_file, bool new_folder, bool rename, bool remove);
// The folder "New File" and "New Folder" act on: a folder row's own path, a
// file row's parent (the file itself when it has none).
platform::fs::Path row_menu_target(const FileEntry& entry);

// A row inside a folder that is opening (slides in) or closing (slides out).
struct RowSlide {
    bool sliding_in = true;
    std::size_t index = 0;  // rows between the parent folder and this one
    std::size_t count = 0;  // the parent's shown subtree
    std::size_t folder_id = 0;  // the parent folder's entry id
};
// The slide of row `row` of `visible`, when its parent folder animates.
std::optional<RowSlide> row_slide(const std::vector<FileEntry>& visible, std::size_t row,
                                  const std::set<std::size_t>& expanding, const std::set<std::size_t>& collapsing);

// The staggered visibility (0 to 1) of item `index` of `count` at eased
// progress `t`: delays of 0.12 per item up to 0.6, the first items first when
// showing, the last first when hiding.
float stagger_visibility(std::size_t index, std::size_t count, bool showing, float t);
// The most a sliding row may be tall: 80 px for Org rows, else 40 px.
float slide_height(const FileEntry& entry);

// Where `path` goes when dropped on `folder`, or none when the move is not
// allowed: onto itself, into its own subtree, or without a final name.
std::optional<platform::fs::Path> move_target(const platform::fs::Path& path, const platform::fs::Path& folder);
// True when `path` lies at or below `folder`, compared by whole components.
bool path_within(const platform::fs::Path& path, const platform::fs::Path& folder);

}  // namespace quorvel
