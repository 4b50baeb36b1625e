#pragma once
// The interface state remembered between runs (state.json in the configuration
// folder): last opened file, theme mode, sidebar sort mode and favourites, the
// main window's size, position and display.
//
// Nothing is held in memory: every query reads the file afresh, every change
// reads it, changes one field and writes the whole file back (pretty form, no
// final line feed, through a temporary file and a rename). Nothing fails towards
// the caller. A file that exists but cannot be read or parsed answers with the
// defaults and is kept as state.json.bak before the next change replaces it. A
// window size or position too large for a 32-bit float keeps its default (a
// warning names the key), so the file can always be written back.

#include "platform/fs.hpp"

#include <optional>
#include <string>
#include <vector>

namespace settings {

struct AppState {
    std::optional<std::string> last_opened_file;
    std::optional<std::string> theme_mode;  // "light", "dark" or "system"
    std::optional<std::string> sort_mode;   // "alphabetical" or "date_modified"
    float window_width = 900.0f;
    float window_height = 700.0f;
    std::optional<float> window_x;
    std::optional<float> window_y;
    std::optional<std::string> window_display_id;
    std::vector<std::string> favorite_folders;
    std::vector<std::string> favorite_files;

    bool operator==(const AppState&) const = default;

    static std::optional<platform::fs::Path> state_path();
    // The stored state, or the defaults.
    static AppState load();

    // Single-field queries (named load_* because the fields carry the plain names).
    static std::optional<std::string> load_theme_mode();
    static std::optional<std::string> load_sort_mode();
    static std::vector<std::string> load_favorite_files();
    static std::vector<std::string> load_favorite_folders();
    // The stored path when something (file or folder) exists there.
    static std::optional<std::string> load_last_opened_file();

    static void save_last_file(const platform::fs::Path& path);
    static void save_theme_mode(const std::string& mode);
    static void save_sort_mode(const std::string& mode);
    static void save_window_bounds(const std::optional<std::string>& display_id, float width, float height,
                                   float x, float y);
    static void save_favorite_files(const std::vector<std::string>& files);
    static void save_favorite_folders(const std::vector<std::string>& folders);
};

// The pretty form a change writes.
std::optional<std::string> serialize_state(const AppState& state);

}  // namespace settings
