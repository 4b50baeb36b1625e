#pragma once
// The sidebar's context actions on the notes folder: new file, new folder,
// rename and delete, asked in the minibuffer. Nothing is replaced or lost:
// - a new file is created exclusively ("File already exists: {}") and opened
//   through the view's switch;
// - rename never replaces an entry ("{} already exists"), and when the open
//   document (or a folder holding it) is renamed the editor follows it;
// - delete moves the entry to the trash after a lower-case "y"; a dirty other
//   note is saved before the next file opens, and the deleted open note is
//   discarded (never written back).
// UI thread only; every callback holds the view weakly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "main_view_port/main_view_port.hpp"

namespace quorvel {

// Connects the four context actions of the sidebar to the view.
void install_sidebar_commands(SidebarPort& sidebar, WeakView view);

// The prompt steps (also what the sidebar's callbacks run).
void new_file_in_folder(const Path& folder, MainViewPort& view, platform::Window& window, ViewContext& cx);
void new_folder_in_folder(const Path& folder, MainViewPort& view, platform::Window& window, ViewContext& cx);
void rename_entry(const Path& entry, MainViewPort& view, platform::Window& window, ViewContext& cx);
void delete_entry(const Path& entry, MainViewPort& view, platform::Window& window, ViewContext& cx);

// The typed new file name, trimmed, ".org" added when it has no "."; none when blank.
std::optional<std::string> new_file_name(std::string_view typed);
// Where the rename prompt's cursor starts: before the last "." of the name, else at its end.
std::size_t rename_cursor(std::string_view name);
// `path` with the renamed `from` prefix replaced by `to`; none when `path` is not `from` or inside it.
std::optional<Path> path_after_rename(const Path& path, const Path& from, const Path& to);

}  // namespace quorvel
