// state.json: read whole on every query, read-change-write on every change.
#include "org_core/state.hpp"

#include "settings/records.hpp"

namespace settings {

namespace fs = platform::fs;
namespace json = platform::json;

namespace {

enum class Stored { missing, readable, unreadable };

struct Loaded {
    AppState state;
    Stored stored = Stored::missing;
};

Loaded load_from(const Path& path) {
    Loaded loaded;
    if (!fs::exists(path)) return loaded;
    auto text = fs::read_to_string(path);
    auto parsed = text.ok() ? json::read<AppState>(*text) : platform::Result<AppState>(text.error());
    if (!parsed.ok()) {
        loaded.stored = Stored::unreadable;
        return loaded;
    }
    loaded.state = std::move(parsed).value();
    loaded.stored = Stored::readable;
    return loaded;
}

// Read, change one field, write the whole record; every failure drops the change.
template <class Change>
void change_state(Change&& change) {
    auto path = AppState::state_path();
    if (!path) return;
    Loaded loaded = load_from(*path);
    const AppState before = loaded.state;
    change(loaded.state);
    // A readable file that already says this stays as it is: a write costs a
    // flush to the disk, and start-up records the note it has just reopened.
    if (loaded.stored == Stored::readable && loaded.state == before) return;
    auto text = serialize_state(loaded.state);
    if (!text) return;
    // The defaults plus one change are about to replace a file that could not
    // be read; keep it rather than lose the rest of what it remembered.
    if (loaded.stored == Stored::unreadable && !keep_unreadable_copy(*path).ok()) return;
    (void)fs::write_atomic(*path, *text);
}

}  // namespace

std::optional<Path> AppState::state_path() {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    return *dir / "state.json";
}

AppState AppState::load() {
    auto path = state_path();
    if (!path) return AppState{};
    return load_from(*path).state;
}

std::optional<std::string> serialize_state(const AppState& state) {
    auto text = write_record_text(json::to_value(state));
    if (!text.ok()) return std::nullopt;
    return std::move(text).value();
}

std::optional<std::string> AppState::load_theme_mode() { return load().theme_mode; }
std::optional<std::string> AppState::load_sort_mode() { return load().sort_mode; }
std::vector<std::string> AppState::load_favorite_files() { return load().favorite_files; }
std::vector<std::string> AppState::load_favorite_folders() { return load().favorite_folders; }

std::optional<std::string> AppState::load_last_opened_file() {
    auto file = load().last_opened_file;
    if (!file || !fs::exists(Path(*file))) return std::nullopt;
    return file;
}

void AppState::save_last_file(const Path& path) {
    change_state([&](AppState& s) { s.last_opened_file = fs::lossy(fs::normal_path(path)); });
}

void AppState::save_theme_mode(const std::string& mode) {
    change_state([&](AppState& s) { s.theme_mode = mode; });
}

void AppState::save_sort_mode(const std::string& mode) {
    change_state([&](AppState& s) { s.sort_mode = mode; });
}

void AppState::save_window_bounds(const std::optional<std::string>& display_id, float width, float height,
                                  float x, float y) {
    change_state([&](AppState& s) {
        s.window_width = width;
        s.window_height = height;
        s.window_x = x;
        s.window_y = y;
        s.window_display_id = display_id;
    });
}

void AppState::save_favorite_files(const std::vector<std::string>& files) {
    change_state([&](AppState& s) { s.favorite_files = files; });
}

void AppState::save_favorite_folders(const std::vector<std::string>& folders) {
    change_state([&](AppState& s) { s.favorite_folders = folders; });
}

}  // namespace settings
