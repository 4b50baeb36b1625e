// The folder pane's folders: opening and closing them, choosing a file row,
// and moving an entry dropped on a folder.
#include <chrono>
#include <filesystem>

#include "platform/app.hpp"
#include "platform/fs_noreplace.hpp"
#include "platform/log.hpp"
#include "sidebar/folder_rows.hpp"
#include "sidebar/sidebar.hpp"

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds folder_state_delay{250};

}  // namespace

void Sidebar::toggle_right_expanded(std::size_t id, Cx& cx) {
    bool animate = animations(cx.app());
    if (expanded.count(id)) {
        if (!animate) {
            expanded.erase(id);
            apply_tag_filter();
            cx.notify();
            return;
        }
        collapsing.insert(id);
        expanding.erase(id);
        slide_started[id] = cx.app().clock().now();
        cx.notify();
        cx.spawn_after(folder_state_delay, [id](platform::WeakEntity<Sidebar> weak, platform::App& app) {
              (void)weak.update(app, [&](Sidebar& s, Cx& c) {
                  s.collapsing.erase(id);
                  s.expanded.erase(id);
                  s.slide_started.erase(id);
                  s.apply_tag_filter();
                  c.notify();
              });
          })
            .detach();
        return;
    }
    collapsing.erase(id);
    expanded.insert(id);
    apply_tag_filter();
    if (!animate) {
        cx.notify();
        return;
    }
    expanding.insert(id);
    slide_started[id] = cx.app().clock().now();
    cx.notify();
    cx.spawn_after(folder_state_delay, [id](platform::WeakEntity<Sidebar> weak, platform::App& app) {
          (void)weak.update(app, [&](Sidebar& s, Cx& c) {
              s.expanding.erase(id);
              if (!s.collapsing.count(id)) s.slide_started.erase(id);
              c.notify();
          });
      })
        .detach();
}

void Sidebar::select_row(const FileEntry& entry, platform::Window& window, Cx& cx) {
    if (entry.is_dir) {
        toggle_right_expanded(entry.id, cx);
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(entry.path, ec)) {
        // Deleted or moved by another program since the rows were read: the
        // row goes with the next reading, nothing is opened and no error shown.
        if (selected_id == entry.id) selected_id.reset();
        refresh(cx);
        return;
    }
    selected_id = entry.id;
    cx.notify();
    // The main view's handler runs once this update is over: it may open the
    // file, and the editor then tells the sidebar.
    if (!on_file_select) return;
    auto callback = on_file_select;
    Path path = entry.path;
    platform::WindowId window_id = window.id();
    cx.app().defer([callback, path, window_id](platform::App& app) {
        if (platform::Window* w = app.window(window_id)) callback(path, *w, app);
    });
}

void Sidebar::move_entry_to_folder(const Path& path, const Path& folder, platform::Window& window, Cx& cx) {
    auto target = move_target(path, folder);
    if (!target) return;
    // Canonical before the move: the old path no longer resolves after it.
    Path from = platform::fs::canonical_or_self(path);
    if (auto moved = platform::fs::rename_noreplace(path, *target); !moved) {
        platform::log::debug("quorvel::sidebar", "Not moved {}: {}", platform::fs::lossy(path), moved.error().message());
        return;
    }
    std::optional<std::pair<Path, Path>> followed;
    if (active_file && path_within(*active_file, from)) {
        Path to = platform::fs::canonical_or_self(*target) / active_file->lexically_relative(from);
        if (to.filename().empty() || to.filename() == ".") to = to.parent_path();
        followed = std::pair{*active_file, platform::fs::canonical_or_self(to)};
        active_file = followed->second;
    }
    refresh(cx);
    if (!followed || !on_entry_moved) return;
    auto callback = on_entry_moved;
    platform::WindowId window_id = window.id();
    cx.app().defer([callback, followed, window_id](platform::App& app) {
        if (platform::Window* w = app.window(window_id)) callback(followed->first, followed->second, *w, app);
    });
}

}  // namespace quorvel
