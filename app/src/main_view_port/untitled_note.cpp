/*
 * Finds a file name that is not taken for an untitled note and saves the editor's document under
 * it. The folder is settled first, then names are tried in order, and the first failure is
 * returned as the error without writing the note.
 */
#include "main_view_port/untitled_note.hpp"

#include <filesystem>

#include <fmt/format.h>

namespace quorvel {

std::optional<Path> free_note_name_in(const Path& folder, const std::string& display_name) {
    std::error_code ec;
    for (int n = 1; n <= 1000; ++n) {
        // The plain name is tried first and numbering starts at 2: "Note.org", "Note_2.org", up to
        // "Note_1000.org".
        Path candidate = folder / (n == 1 ? display_name + ".org" : fmt::format("{}_{}.org", display_name, n));
        // A dangling link counts as taken too, since the link itself is looked at and not its
        // target.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
    }
    return std::nullopt;
}

platform::Result<Path> free_untitled_note_path(const std::string& display_name, const settings::AppSettings& settings) {
    Path folder;
    if (!settings.default_save_directory.empty()) {
        folder = expand_tilde(settings.default_save_directory);
    } else if (auto config = settings::config_dir()) {
        folder = *config;
    } else {
        return platform::Error("No save folder");
    }
    std::error_code ec;
    // The outcome is judged by `is_directory` below and not by `ec`: a folder that already exists
    // passes, while a plain file in its place gives the error.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return platform::Error("Failed to create folder " + platform::fs::lossy(folder));
    if (auto free = free_note_name_in(folder, display_name)) return *free;
    return platform::Error("No free file name for " + display_name + " in " + platform::fs::lossy(folder));
}

platform::Result<Path> save_untitled_note(org_editor::OrgEditor& editor, const settings::AppSettings& settings,
                                          org_editor::OrgEditor::Cx& cx) {
    auto path = free_untitled_note_path(editor.display_name(), settings);
    if (!path) return path.error();
    if (auto saved = editor.save_as(*path, cx); !saved) return saved.error();
    return *path;
}

}  // namespace quorvel
