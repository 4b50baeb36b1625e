#pragma once
// The main window's panel over the notes folder: a left pane with the notes
// folder itself, the favourites and the tags, and the folder pane, which
// shows one folder as an expandable tree with a filter by tag and text.
//
// The sidebar never opens, creates, renames, moves for the editor or deletes
// a document itself: it reports those requests through the callbacks the
// main view installs (an unset callback hides its menu item or does
// nothing). It follows the edited file (`set_active_file`), remembers the
// favourites and the sort order in state.json, and reads a folder on the
// pool when it loads one (`select_favorite`, `refresh`, `set_active_file` for
// another folder): the rows, their summaries and the tags arrive later on the
// UI thread, the rows shown until then stay; filtering and sorting never rescan.
// File texts for the filter and the tags come from one content cache, so a
// keystroke or the refresh after a save reads only files that changed.
//
// Timers (folder and section animations) hold the sidebar weakly. UI thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/input/state.hpp"
#include "base/scroll_handles.hpp"
#include "file_tree/content_cache.hpp"
#include "file_tree/file_entry.hpp"
#include "notes_index/notes_snapshot.hpp"
#include "org_core/tags.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"
#include "platform/time.hpp"
#include "sidebar/sidebar_fit.hpp"

namespace quorvel {

using Path = platform::fs::Path;

// The payloads of the sidebar's drags.
struct DragFileEntry {
    Path path;
    std::string name;
    bool is_dir = false;
};
struct DragFavorite {
    std::size_t index = 0;
    std::string name;
};

struct TagEntry {
    std::string name;
};

class Sidebar {
public:
    using Cx = platform::Context<Sidebar>;
    using EntryCallback = std::function<void(const Path& path, platform::Window& window, platform::App& app)>;
    using SharedEntryCallback = std::shared_ptr<const EntryCallback>;
    using TagCallback = std::function<void(const std::string& tag)>;
    // An entry moved by a drop: its old and new path.
    using MoveCallback = std::function<void(const Path& from, const Path& to, platform::Window&, platform::App&)>;
    using FilterInput = input::InputBaseState<input::InputMode>;

    static constexpr std::size_t first_entry_id = 10000;
    static constexpr float min_left_width = min_favorites_pane_width;
    static constexpr float min_right_width = 240;

    static Sidebar make(platform::Window& window, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // ---- loading and following the edited file
    // Reads the shown folder again; `reveal` then opens the folders above the
    // active file, selects it and scrolls it into view.
    void refresh(Cx& cx, bool reveal = false);
    // What the notes index keeps of every note: listings take titles,
    // summaries and tags from it for the notes unchanged since it read them,
    // reading only the others.
    void set_notes(std::shared_ptr<const NoteRecords> notes, Cx& cx);
    void set_active_file(const Path& path, Cx& cx);
    std::optional<Path> next_visible_file(const Path& path) const;
    void set_sort_mode(SortMode mode, Cx& cx);
    // Shows `folder` in the folder pane and reveals the active file in it; no redraw.
    void select_favorite(const Path& folder, Cx& cx);
    // "No notes with tag …" while a tag filter leaves no row, else nothing.
    std::optional<std::string> empty_filter_text() const;
    void apply_tag_filter();
    // After a change of the filter: the rows it leaves, shown from the first.
    void apply_filter_from_top();
    void refresh_tags(Cx& cx);
    // A folder's rows read on the pool; `reveal` opens the folders above the
    // active file, as choosing a folder does (a refresh keeps them closed).
    struct Listing {
        std::vector<FileEntry> entries;
        std::vector<tags::FileTagEntry> file_tags;
        std::unordered_map<std::string, std::size_t> canonical_ids;  // canonical path → file entry id
        std::unordered_map<std::size_t, std::string> search_keys;   // file entry id → name and summary, lower-cased
        SortMode mode = SortMode::DateModified;
    };
    void listing_arrived(Listing listing, bool reveal, Cx& cx);
    // A folder's rows are being read.
    bool loading = false;
    // The contents of the folder's files searched for the filter text on the
    // pool; the rows that match by name or summary show at once, those that
    // match by content when the search is done. A newer text replaces a
    // search still running.
    void search_contents(Cx& cx);
    bool searching = false;

    // ---- callbacks (each replaces the one before)
    void set_on_file_select(EntryCallback f) { on_file_select = std::move(f); }
    void set_on_new_file_in_dir(EntryCallback f) { on_new_file_in_dir = share(std::move(f)); }
    void set_on_new_folder_in_dir(EntryCallback f) { on_new_folder_in_dir = share(std::move(f)); }
    void set_on_rename_entry(EntryCallback f) { on_rename_entry = share(std::move(f)); }
    void set_on_delete_entry(EntryCallback f) { on_delete_entry = share(std::move(f)); }
    void set_on_entry_moved(MoveCallback f) { on_entry_moved = std::move(f); }
    void set_on_tag_select(TagCallback f) { on_tag_select = std::move(f); }

    // ---- folder pane
    void toggle_right_expanded(std::size_t id, Cx& cx);
    // Moves `path` into `folder` unless it would go into itself or replace
    // anything; reloads on success and reports the move when it concerns
    // the active file.
    void move_entry_to_folder(const Path& path, const Path& folder, platform::Window& window, Cx& cx);
    void select_row(const FileEntry& entry, platform::Window& window, Cx& cx);

    // ---- keys (the folder pane's rows)
    // Gives the list the keys with a row selected (the open note's, else the
    // first); false without a focus handle.
    bool take_keys(platform::Window& window, Cx& cx);
    // Whether the list itself (not its filter field) has the keys.
    bool list_has_keys(const platform::Window& window) const;
    // Up (-1) or Down (+1) over the rows shown, stopping at the ends; with
    // none selected, Down takes the first and Up the last.
    void select_next_row(int step, Cx& cx);
    // Enter on the selected row: opens its note, or opens or closes its folder.
    void activate_selected_row(platform::Window& window, Cx& cx);
    // Down in the filter field: the list takes the keys at its first row.
    void keys_from_filter(platform::Window& window, Cx& cx);
    // ---- favourites
    void add_to_favorites(const Path& path, Cx& cx);
    void add_file_to_favorites(const Path& path, Cx& cx);
    void remove_from_favorites(const Path& path, Cx& cx);
    void remove_file_from_favorites(const Path& path, Cx& cx);
    void move_favorite(std::size_t from, std::size_t to, Cx& cx);
    void persist_favorites() const;
    void persist_favorite_files() const;
    void choose_favorite_file(const Path& file, platform::Window& window, Cx& cx);

    // ---- tag filter
    void press_tag(const std::string& tag, Cx& cx);
    void add_filter_tag(const std::string& tag, Cx& cx);
    void remove_filter_tag(const std::string& tag, Cx& cx);
    void filter_text_changed(const std::string& text, Cx& cx);
    // Clears the filter's text, else its tags; false when there was nothing to clear.
    bool filter_escape(Cx& cx);
    void clear_filter(Cx& cx);
    std::string filter_field_text(const platform::App& app) const;
    std::string filter_placeholder(const platform::App& app) const;

    // ---- left-pane sections
    void toggle_favorites_section(Cx& cx);
    void toggle_tags_section(Cx& cx);

    // ---- pane widths
    void start_divider_drag(float x, Cx& cx);
    void drag_divider(float x, Cx& cx);
    void end_divider_drag(Cx& cx);

    // ---- state
    Path root_dir;
    std::optional<Path> right_root;
    std::optional<Path> loaded_folder;  // the folder the pane's rows were last read from
    std::vector<FileEntry> right_entries;
    std::vector<FileEntry> visible_entries;
    std::set<std::size_t> expanded, expanding, collapsing;
    // When each opening or closing folder's rows began to slide: the list's
    // slots and the rows' clipping boxes follow the same clock.
    std::map<std::size_t, platform::time::SystemTime> slide_started;
    std::optional<std::size_t> selected_id;
    std::optional<Path> active_file;
    std::optional<Path> selected_favorite_file;
    SortMode sort_mode = SortMode::DateModified;
    virtual_list::VirtualListScrollHandle list_state;
    std::optional<platform::FocusHandle> focus_handle;
    float left_width = 160;
    float right_width = 240;
    float drag_start_x = 0;
    float drag_start_width = 160;
    bool dragging_divider = false;
    bool window_active = true;
    std::vector<Path> favorite_folders;
    std::vector<Path> favorite_files;
    std::vector<TagEntry> tags;
    std::vector<tags::FileTagEntry> file_tags;
    std::vector<std::string> filter_tags;
    std::string filter_text;
    std::optional<platform::Entity<FilterInput>> filter_input;
    bool filter_focused = false;
    bool filter_was_empty = true;
    bool favorites_expanded = true;
    bool tags_expanded = true;
    bool favorites_animating = false;
    bool tags_animating = false;
    platform::ScrollHandle favorites_scroll;
    platform::ScrollHandle tags_scroll;

    EntryCallback on_file_select;
    SharedEntryCallback on_new_file_in_dir, on_new_folder_in_dir, on_rename_entry, on_delete_entry;
    MoveCallback on_entry_moved;
    TagCallback on_tag_select;
    // The title-bar double-click of the window (maximise), from the window's host.
    std::function<void(platform::Window&)> toggle_maximize;

private:
    Sidebar() = default;
    static SharedEntryCallback share(EntryCallback f) {
        return f ? std::make_shared<const EntryCallback>(std::move(f)) : nullptr;
    }
    void load_folder_pane(const Path& folder, bool reveal, Cx& cx);
    void scroll_to_selected();
    std::optional<std::size_t> file_entry_id_for(const Path& canonical) const;
    void open_folders_above(const Path& canonical);
    bool animations(const platform::App& app) const;
    void set_filter_placeholder(std::string text, Cx& cx);
    void toggle_section(bool Sidebar::*open, bool Sidebar::*animating, Cx& cx);

    platform::AnyElement render_left_pane(platform::Window& window, Cx& cx);
    platform::AnyElement render_right_pane(platform::Window& window, Cx& cx);
    // The panes' widths in this frame's window (`fit_sidebar`).
    SidebarFit fit_;
    platform::AnyElement render_filter_bar(platform::Window& window, Cx& cx);
    platform::AnyElement render_sort_toolbar(platform::Window& window, Cx& cx);
    platform::AnyElement render_row(const FileEntry& entry, std::size_t position, platform::Window& window, Cx& cx);
    // A row inside an opening or closing folder: how much of it shows now.
    struct SlideNow {
        float visibility = 1;  // 0 to 1
        float height = 0;      // the slot it takes in the list
        bool running = false;
        bool sliding_in = true;
    };
    std::optional<SlideNow> slide_now(std::size_t position, const platform::App& app) const;

    std::vector<platform::Subscription> subscriptions_;
    platform::Task<void> listing_task_, tags_task_;
    std::shared_ptr<const NoteRecords> notes_;
    bool reveal_pending_ = false;  // a listing asked to reveal the active file is on its way
    // Nothing is read before the sidebar is first drawn: a hidden sidebar
    // leaves the start-up's cores to the notes index. What was asked for
    // until then is done at the first draw.
    void start_when_drawn(Cx& cx);
    bool drawn_ = false;
    std::optional<bool> listing_due_;  // its `reveal`
    bool tags_due_ = false;
    std::unordered_map<std::string, std::size_t> canonical_ids_;
    std::unordered_map<std::size_t, std::string> search_keys_;
    std::unordered_set<std::size_t> content_hits_;  // files whose content holds `content_needle_`
    std::string content_needle_;
    platform::Task<void> content_task_;
};

// The (left, right) widths after a divider drag to `x`, or none when the
// left pane would move by less than 1 px. The left pane stays within
// [120, total − 240]; when the total leaves less, it keeps 120.
std::optional<std::pair<float, float>> divider_drag_widths(float start_width, float start_x, float x, float left,
                                                           float right);

// Two paths equal component by component after canonicalisation (each as
// given when it cannot be resolved).
bool same_canonical(const Path& a, const Path& b);

}  // namespace quorvel
