/*
 * Compares the two paths as text and falls back to the display name when no path leads down from
 * the folder to the note.
 */
#include "main_view/header_name.hpp"

#include "platform/fs.hpp"

namespace quorvel {

namespace {

// "notes/" and "notes" name one folder.
Path without_trailing_slash(Path path) {
    path = path.lexically_normal();
    // Normalising keeps the slash of "notes/" as an empty filename, which parent_path then drops.
    if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
    return path;
}

}  // namespace

std::string header_name(const std::optional<Path>& file, std::string_view display_name, const Path& notes_folder) {
    if (!file) return std::string(display_name);
    const Path note = file->lexically_normal();
    if (!notes_folder.empty()) {
        const Path relative = note.lexically_relative(without_trailing_slash(notes_folder));
        // An empty result means no relative path exists, as between different roots. The first
        // component is compared whole, so "..drafts/a.org" still counts as inside.
        if (!relative.empty() && *relative.begin() != ".." && relative.is_relative())
            return platform::fs::lossy(relative);
    }
    return std::string(display_name);
}

}  // namespace quorvel
