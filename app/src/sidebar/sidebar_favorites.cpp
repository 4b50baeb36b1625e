// The left pane's favourites and its two sections.
#include <algorithm>
#include <chrono>

#include "org_core/state.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"
#include "sidebar/sidebar.hpp"

namespace quorvel {

namespace {

// How long a closing section stays open after the press, so its rows are still there while its
// animating flag is set.
constexpr std::chrono::milliseconds section_close_delay{250};

// Both sides go through canonical_or_self, so two spellings that resolve to the same path count as
// one favourite. The list itself keeps the spelling it was given.
bool has_canonical(const std::vector<Path>& list, const Path& path) {
    Path c = platform::fs::canonical_or_self(path);
    return std::any_of(list.begin(), list.end(), [&](const Path& p) { return platform::fs::canonical_or_self(p) == c; });
}

void erase_canonical(std::vector<Path>& list, const Path& path) {
    Path c = platform::fs::canonical_or_self(path);
    std::erase_if(list, [&](const Path& p) { return platform::fs::canonical_or_self(p) == c; });
}

// Keeps the list's order, so the order move_favorite leaves is the one saved.
std::vector<std::string> as_texts(const std::vector<Path>& list) {
    std::vector<std::string> out;
    for (const Path& p : list) out.push_back(platform::fs::lossy(p));
    return out;
}

}  // namespace

void Sidebar::add_to_favorites(const Path& path, Cx& cx) {
    if (has_canonical(favorite_folders, path)) return;
    favorite_folders.push_back(path);
    persist_favorites();
    cx.notify();
}

void Sidebar::add_file_to_favorites(const Path& path, Cx& cx) {
    if (has_canonical(favorite_files, path)) return;
    favorite_files.push_back(path);
    persist_favorite_files();
    cx.notify();
}

void Sidebar::remove_from_favorites(const Path& path, Cx& cx) {
    erase_canonical(favorite_folders, path);
    // The removed folder is the one shown in the folder pane, so everything read from it goes too:
    // rows, open folders and selection. The list's item count has to drop with visible_entries, or
    // the list would ask for rows that are gone.
    if (right_root && same_canonical(*right_root, path)) {
        right_root.reset();
        right_entries.clear();
        visible_entries.clear();
        expanded.clear();
        selected_id.reset();
        list_state.state().items_count = 0;
    }
    persist_favorites();
    cx.notify();
}

void Sidebar::remove_file_from_favorites(const Path& path, Cx& cx) {
    erase_canonical(favorite_files, path);
    persist_favorite_files();
    cx.notify();
}

void Sidebar::move_favorite(std::size_t from, std::size_t to, Cx& cx) {
    // An index past the end, or a move onto itself, changes nothing and saves nothing.
    if (from == to || from >= favorite_folders.size() || to >= favorite_folders.size()) return;
    Path moved = favorite_folders[from];
    // The target counts in the finished list. With A, B, C, moving 0 to 2 erases A, leaving B, C,
    // and inserts at 2 for B, C, A. The largest allowed target equals the shortened list's size,
    // which is still a valid place to insert.
    favorite_folders.erase(favorite_folders.begin() + static_cast<std::ptrdiff_t>(from));
    favorite_folders.insert(favorite_folders.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    persist_favorites();
    cx.notify();
}

void Sidebar::persist_favorites() const { settings::AppState::save_favorite_folders(as_texts(favorite_folders)); }
void Sidebar::persist_favorite_files() const { settings::AppState::save_favorite_files(as_texts(favorite_files)); }

void Sidebar::choose_favorite_file(const Path& file, platform::Window& window, Cx& cx) {
    selected_favorite_file = file;
    // A bare file name has no parent path, so the folder pane is then left as it is.
    if (Path parent = file.parent_path(); !parent.empty()) select_favorite(parent, cx);
    cx.notify();
    if (!on_file_select) return;
    auto callback = on_file_select;
    platform::WindowId window_id = window.id();
    // The handler runs after this update, on copies of the callback and path. The window is looked
    // up again by id because it may have closed by then.
    cx.app().defer([callback, file, window_id](platform::App& app) {
        if (platform::Window* w = app.window(window_id)) callback(file, *w, app);
    });
}

// ---- sections

void Sidebar::toggle_section(bool Sidebar::*open, bool Sidebar::*animating, Cx& cx) {
    if (this->*open && animations(cx.app())) {
        // Pressed again while closing, it only starts another timer: the
        // first one still closes the section.
        this->*animating = true;
        cx.notify();
        cx.spawn_after(section_close_delay, [open, animating](platform::WeakEntity<Sidebar> weak, platform::App& app) {
              (void)weak.update(app, [&](Sidebar& s, Cx& c) {
                  s.*open = false;
                  s.*animating = false;
                  c.notify();
              });
          })
            .detach();
        return;
    }
    // Reached when opening, or when closing with animations off: the flag flips at once and no
    // timer is started.
    this->*open = !(this->*open);
    this->*animating = false;
    cx.notify();
}

void Sidebar::toggle_favorites_section(Cx& cx) { toggle_section(&Sidebar::favorites_expanded, &Sidebar::favorites_animating, cx); }
void Sidebar::toggle_tags_section(Cx& cx) { toggle_section(&Sidebar::tags_expanded, &Sidebar::tags_animating, cx); }

}  // namespace quorvel
