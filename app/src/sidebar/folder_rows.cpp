/*
 * Works out what a row of the folder tree shows and allows from its entry, or from the flat list
 * of visible rows, where a folder's contents follow it at greater depths. row_slide recovers the
 * parent from that order alone, and its index, count and direction have the form
 * stagger_visibility takes. move_target builds on path_within, which compares path components
 * without asking the disk.
 */
#include "sidebar/folder_rows.hpp"

#include <algorithm>

namespace quorvel {

std::string_view row_icon(const FileEntry& entry, bool expanded) {
    if (entry.is_dir) return expanded ? "icons/folder-open.svg" : "icons/folder.svg";
    static constexpr std::string_view images[] = {".png", ".jpg", ".gif", ".svg", ".bmp", ".jpeg", ".webp", ".tiff"};
    std::string ext = entry.path.extension().string();
    if (std::find(std::begin(images), std::end(images), ext) != std::end(images)) return "icons/image.svg";
    return "icons/file.svg";
}

bool is_org_row(const FileEntry& entry) { return !entry.is_dir && entry.path.extension() == ".org"; }

std::vector<RowMenuItem> row_menu_items(bool new_file, bool new_folder, bool rename, bool remove) {
    std::vector<RowMenuItem> items;
    if (new_file) items.push_back({RowCommand::NewFile, "New File", "icons/plus.svg"});
    if (new_folder) items.push_back({RowCommand::NewFolder, "New Folder", "icons/folder-plus.svg"});
    if (rename) items.push_back({RowCommand::Rename, "Rename", "icons/replace.svg"});
    items.push_back({RowCommand::Separator, "", ""});
    items.push_back({RowCommand::AddToFavorites, "Add to Favorites", "icons/star.svg"});
    if (remove) items.push_back({RowCommand::Delete, "Delete", "icons/trash.svg"});
    return items;
}

platform::fs::Path row_menu_target(const FileEntry& entry) {
    if (entry.is_dir) return entry.path;
    auto parent = entry.path.parent_path();
    return parent.empty() ? entry.path : parent;
}

// Walks back to the nearest earlier folder of smaller depth, the row's parent; a folder further up
// that animates does not count. With a folder of depth 0 at row 0 and two files of depth 1 after
// it, row 2 gives index 1 and count 2.
std::optional<RowSlide> row_slide(const std::vector<FileEntry>& visible, std::size_t row,
                                  const std::set<std::size_t>& expanding, const std::set<std::size_t>& collapsing) {
    if (row == 0 || row >= visible.size() || visible[row].depth == 0) return std::nullopt;
    std::size_t depth = visible[row].depth;
    std::optional<std::size_t> found;
    for (std::size_t k = row; k-- > 0;) {
        if (visible[k].is_dir && visible[k].depth < depth) {
            found = k;
            break;
        }
    }
    if (!found) return std::nullopt;
    std::size_t parent = *found;
    const FileEntry& folder = visible[parent];
    // A folder in both sets counts as opening.
    bool in = expanding.count(folder.id) > 0;
    if (!in && collapsing.count(folder.id) == 0) return std::nullopt;
    std::size_t count = 0;
    for (std::size_t k = parent + 1; k < visible.size() && visible[k].depth > folder.depth; ++k) ++count;
    return RowSlide{in, row - parent - 1, count, folder.id};
}

// Item 2 of 5 waits 0.24, so at t = 0.62 it has (0.62 - 0.24) / 0.76 = 0.5. The cap of 0.6 keeps
// the divisor at 0.4 or more, and whatever the delay, each item is done at t = 1.
float stagger_visibility(std::size_t index, std::size_t count, bool showing, float t) {
    std::size_t from_end = count > index + 1 ? count - 1 - index : 0;
    float d = std::min(0.12f * static_cast<float>(showing ? index : from_end), 0.6f);
    float u = std::clamp((t - d) / (1 - d), 0.0f, 1.0f);
    return showing ? u : 1 - u;
}

float slide_height(const FileEntry& entry) { return is_org_row(entry) ? 80.0f : 40.0f; }

bool path_within(const platform::fs::Path& path, const platform::fs::Path& folder) {
    auto p = path.begin(), f = folder.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

std::optional<platform::fs::Path> move_target(const platform::fs::Path& path, const platform::fs::Path& folder) {
    // The roles are swapped: a folder /a/b lies within the path /a, so /a cannot go there. Equal
    // paths fail the same test.
    if (path_within(folder, path)) return std::nullopt;
    auto name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return folder / name;
}

}  // namespace quorvel
