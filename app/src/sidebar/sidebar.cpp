// The sidebar's state: construction, loading folders, following the edited
// file, the sort order and the divider between the panes.
#include "sidebar/sidebar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "file_tree/file_tree.hpp"
#include "notes_index/folder_index.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "paths/paths.hpp"
#include "platform/app.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"
#include "sidebar/folder_rows.hpp"
#include "sidebar/tag_filter.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

bool same_canonical(const Path& a, const Path& b) {
    return platform::fs::canonical_or_self(a) == platform::fs::canonical_or_self(b);
}

// The new width comes from the width and pointer position at the drag's start; left and right give
// only the total and the 1 px test. With panes of 200 and 400, a pointer moved from 300 to 350
// gives 250 and 350, and the left pane can grow to 360 at most.
std::optional<std::pair<float, float>> divider_drag_widths(float start_width, float start_x, float x, float left,
                                                           float right) {
    float total = left + right;
    // With less than 360 px in all the left pane keeps its minimum.
    float most = std::max(total - Sidebar::min_right_width, Sidebar::min_left_width);
    float next = std::clamp(start_width + (x - start_x), Sidebar::min_left_width, most);
    if (std::fabs(next - left) < 1) return std::nullopt;
    return std::pair{next, total - next};
}

// Builds the state without reading any notes: drawn_ is still false, so refresh_tags and
// select_favorite below merely record what is due, and start_when_drawn carries it out.
Sidebar Sidebar::make(platform::Window& window, Cx& cx) {
    Sidebar s;
    platform::App& app = cx.app();
    s.root_dir = without_trailing_separators(expand_tilde(settings::AppSettings::load().default_save_directory));
    s.filter_input = app.new_entity<FilterInput>(
        [&](FilterInput::Cx& icx) -> FilterInput { return FilterInput::make(window, icx).with_placeholder("Filter…"); });
    s.subscriptions_.push_back(cx.subscribe<input::InputEvent>(
        *s.filter_input, [](Sidebar& self, const input::InputEvent& e, Cx& c) {
            switch (e.kind) {
            case input::InputEvent::Kind::Change: self.filter_text_changed(self.filter_field_text(c.app()), c); break;
            case input::InputEvent::Kind::Focus: self.filter_focused = true, c.notify(); break;
            case input::InputEvent::Kind::Blur: self.filter_focused = false, c.notify(); break;
            default: break;
            }
        }));
    s.sort_mode = sort_mode_from_key(settings::AppState::load_sort_mode());
    for (const std::string& f : settings::AppState::load_favorite_folders()) s.favorite_folders.emplace_back(f);
    for (const std::string& f : settings::AppState::load_favorite_files()) s.favorite_files.emplace_back(f);
    s.focus_handle = window.focus_handle();
    s.window_active = window.is_active();
    s.refresh_tags(cx);
    // The first favourite folder, else the notes folder itself: the pane is
    // never empty at start while there is a folder to show.
    if (!s.favorite_folders.empty())
        s.select_favorite(s.favorite_folders.front(), cx);
    else if (platform::fs::is_dir(s.root_dir))
        s.select_favorite(s.root_dir, cx);

    auto weak = cx.weak_entity();
    s.subscriptions_.push_back(window.observe_activation([weak](platform::Window& w, platform::App& a) {
        (void)weak.update(a, [&](Sidebar& self, Cx& c) {
            if (self.window_active == w.is_active()) return;
            self.window_active = w.is_active();
            c.notify();
        });
    }));
    // Records that are already there are taken directly, without set_notes: the tag refresh asked
    // for above has not run yet and will use notes_ when it does.
    if (app.has_global<NotesRecordsGlobal>()) s.notes_ = app.global<NotesRecordsGlobal>().notes;
    s.subscriptions_.push_back(cx.observe_global<NotesRecordsGlobal>([](Sidebar& self, Cx& c) {
        self.set_notes(c.app().global<NotesRecordsGlobal>().notes, c);
    }));
    s.subscriptions_.push_back(cx.observe_global<SettingsGlobal>([](Sidebar& self, Cx& c) {
        Path folder = without_trailing_separators(
            expand_tilde(c.app().global<SettingsGlobal>().settings.default_save_directory));
        if (folder == self.root_dir) return;
        // A pane showing the old notes folder goes on to the new one.
        const bool showing_root = self.right_root && *self.right_root == self.root_dir;
        // showing_root has to be worked out before this line, since root_dir no longer names the
        // old folder afterwards.
        self.root_dir = std::move(folder);
        self.refresh_tags(c);
        if (showing_root && !self.selected_favorite_file) self.select_favorite(self.root_dir, c);
        c.notify();
    }));
    return s;
}

bool Sidebar::animations(const platform::App& app) const {
    return app.has_global<SettingsGlobal>() ? app.global<SettingsGlobal>().settings.animations
                                            : settings::AppSettings{}.animations;
}

// ---- loading

namespace {

// The index's records by their notes' canonical paths, and the ones still
// true of the file on disk (same size and modification time).
class KeptNotes {
public:
    // The map holds bare pointers into the snapshot, which notes_ keeps alive. Without a snapshot
    // the map stays empty and fresh finds nothing. The keys are the scanned nodes' paths, not the
    // keys the records are listed under.
    explicit KeptNotes(std::shared_ptr<const NoteRecords> notes) : notes_(std::move(notes)) {
        if (!notes_) return;
        by_canonical_.reserve(notes_->size());
        for (const auto& [listed, record] : *notes_) by_canonical_.emplace(record->scanned.node.path.native(), record.get());
    }
    // Looking up by canonical path lets a note reached through a symbolic link find its record
    // too. A stamp that is missing or differs gives null, so a changed note is not described by an
    // old record.
    const NoteRecord* fresh(const Path& canonical, const Path& path) const {
        auto found = by_canonical_.find(canonical.native());
        if (found == by_canonical_.end()) return nullptr;
        auto stamp = stamp_of(path);
        return stamp && *stamp == found->second->stamp ? found->second : nullptr;
    }

private:
    std::shared_ptr<const NoteRecords> notes_;
    std::unordered_map<std::string, const NoteRecord*> by_canonical_;
};

// A note's tags (file tags, then heading tags): kept, else read; none for a
// file that is not a readable UTF-8 text.
std::optional<std::vector<std::string>> note_tags(const KeptNotes& kept, const Path& path, const Path& canonical) {
    if (const NoteRecord* record = kept.fresh(canonical, path)) return record->tags;
    auto text = read_regular_file_prefix(path, std::numeric_limits<std::size_t>::max());
    if (!text || !platform::unicode::is_valid_utf8(*text)) return std::nullopt;
    return tags::file_tag_entry(path, *text).tags;
}

// Rounds down, where plain integer division would round towards zero: 1.5 s gives 1, -1.5 s gives
// -2 and -1 ns gives -1.
std::int64_t whole_seconds(std::int64_t ns) {
    constexpr std::int64_t second = 1'000'000'000;
    return ns >= 0 ? ns / second : -((-ns + second - 1) / second);
}

// Runs on a background thread, so it works from its arguments alone. It scans, sorts, then goes
// once over the sorted rows to fill the lookups by canonical path and by id, in which folders get
// no entry.
Sidebar::Listing read_listing(const Path& folder, SortMode mode, std::shared_ptr<const NoteRecords> notes) {
    Sidebar::Listing out;
    out.mode = mode;
    const KeptNotes kept(std::move(notes));
    // Each file's canonical path once: for the kept record and the row's id.
    std::unordered_map<std::string, Path> canonical;
    // References into an unordered_map stay valid when it grows, so a returned path can be held
    // while others are added.
    auto canonical_of = [&](const Path& path) -> const Path& {
        auto [at, added] = canonical.try_emplace(path.native());
        if (added) at->second = platform::fs::canonical_or_self(path);
        return at->second;
    };
    KnownHead known = [&](const Path& path, std::int64_t* mtime_seconds) -> std::optional<NoteHead> {
        const NoteRecord* record = kept.fresh(canonical_of(path), path);
        if (!record) return std::nullopt;
        if (mtime_seconds) *mtime_seconds = whole_seconds(record->stamp.mtime_ns);
        return NoteHead{record->title, record->summary};
    };
    std::vector<FileEntry> scanned;
    // Numbering starts at the same value in each reading, so an id means something only within its
    // own listing. Whatever must outlast a reading has to be carried over by path.
    std::size_t next = Sidebar::first_entry_id;
    scan_directory(folder, 0, scanned, next, known);
    out.entries = sort_tree(scanned, mode);
    for (const FileEntry& e : out.entries) {
        if (e.is_dir) continue;
        const Path& real = canonical_of(e.path);
        // When two rows resolve to the same real file, emplace keeps the one sorted first.
        out.canonical_ids.emplace(real.native(), e.id);
        out.search_keys.emplace(e.id, search_key(e));
        if (e.path.extension() != ".org") continue;
        if (auto tags = note_tags(kept, e.path, real)) out.file_tags.push_back(tags::FileTagEntry{e.path, {}, std::move(*tags)});
    }
    return out;
}

}  // namespace

// Only the first records set off a tag reading. Later ones wait for the next listing or tag
// reading, and a task already running keeps the snapshot it captured.
void Sidebar::set_notes(std::shared_ptr<const NoteRecords> notes, Cx& cx) {
    const bool first = !notes_;
    notes_ = std::move(notes);
    // The tags of the left pane come from the records from now on.
    if (first) refresh_tags(cx);
}

void Sidebar::start_when_drawn(Cx& cx) {
    // Set first, or the two calls below would only record their requests again.
    drawn_ = true;
    if (tags_due_) refresh_tags(cx);
    if (listing_due_ && right_root) load_folder_pane(*right_root, *listing_due_, cx);
    listing_due_.reset();
}

void Sidebar::load_folder_pane(const Path& folder, bool reveal, Cx& cx) {
    if (!drawn_) {
        // Requests made before the first draw merge into one, and a reveal asked for once is kept:
        // true followed by false stays true. The folder is not stored here, as start_when_drawn
        // takes right_root as it stands by then.
        listing_due_ = listing_due_.value_or(false) || reveal;
        return;
    }
    // Another folder starts at its top, empty until its rows arrive; the same
    // one read again keeps its rows and place until then.
    if (loaded_folder != folder) {
        list_state.set_offset({0, 0});
        right_entries.clear();
        canonical_ids_.clear();
        apply_tag_filter();
    }
    loaded_folder = folder;
    loading = true;
    reveal_pending_ = reveal;
    // The worker gets its own copies of the folder, the order and the record pointer, because the
    // members may change on the UI thread while it reads.
    listing_task_ = cx.app().background(
        [folder, mode = sort_mode, notes = notes_] { return read_listing(folder, mode, notes); },
        [weak = cx.weak_entity(), reveal](Listing listing, platform::App& app) {
            (void)weak.update(app, [&](Sidebar& s, Cx& c) { s.listing_arrived(std::move(listing), reveal, c); });
        });
}

void Sidebar::listing_arrived(Listing listing, bool reveal, Cx& cx) {
    loading = false;
    reveal_pending_ = false;
    // Open folders stay open across a new reading of the folder (a rename, a
    // note another program made): their ids change, their paths do not.
    std::set<std::string> open_paths;
    // A folder that is still closing may be in expanded too; it is left out so that it does not
    // spring open again. After a change of folder right_entries is already empty, so nothing
    // carries over.
    for (const FileEntry& e : right_entries)
        if (e.is_dir && expanded.count(e.id) && !collapsing.count(e.id)) open_paths.insert(e.path.native());
    // All four are keyed by the old ids, which may now stand for other rows. A slide still running
    // ends here.
    expanded.clear();
    expanding.clear();
    collapsing.clear();
    slide_started.clear();
    // The sort order may have changed during the reading; the rows are then sorted anew.
    right_entries = listing.mode == sort_mode ? std::move(listing.entries) : sort_tree(listing.entries, sort_mode);
    for (const FileEntry& e : right_entries)
        if (e.is_dir && open_paths.count(e.path.native())) expanded.insert(e.id);
    file_tags = std::move(listing.file_tags);
    canonical_ids_ = std::move(listing.canonical_ids);
    search_keys_ = std::move(listing.search_keys);
    // The ids are new: a filter's content matches are searched for again.
    content_hits_.clear();
    content_needle_.clear();
    selected_id.reset();
    if (active_file) {
        // Looks in the canonical_ids_ just replaced. The selection comes back even without reveal,
        // but the folders above open only with it, so the selected row may stay hidden in a closed
        // folder.
        if (auto id = file_entry_id_for(*active_file)) {
            if (reveal) open_folders_above(*active_file);
            selected_id = id;
        }
    }
    apply_tag_filter();
    // Has to follow apply_tag_filter, because the row is looked for in visible_entries.
    if (reveal) scroll_to_selected();
    search_contents(cx);
    cx.notify();
}

void Sidebar::scroll_to_selected() {
    if (!selected_id) return;
    for (std::size_t i = 0; i < visible_entries.size(); ++i)
        if (visible_entries[i].id == *selected_id) {
            list_state.scroll_to_item(i, virtual_list::ScrollStrategy::Center);
            return;
        }
}

std::optional<std::size_t> Sidebar::file_entry_id_for(const Path& canonical) const {
    auto found = canonical_ids_.find(canonical.native());
    if (found == canonical_ids_.end()) return std::nullopt;
    return found->second;
}

// The argument must be canonical already; the folders' own paths are resolved here before
// comparing. The ids go into expanded but not into expanding, so row_slide sees no animation and
// the folders open at once.
void Sidebar::open_folders_above(const Path& canonical) {
    for (const FileEntry& e : right_entries)
        if (e.is_dir && path_within(canonical, platform::fs::canonical_or_self(e.path))) expanded.insert(e.id);
}

void Sidebar::select_favorite(const Path& folder, Cx& cx) {
    // Set before loading: until the first draw, this is the only note of which folder is wanted.
    right_root = folder;
    selected_id.reset();
    load_folder_pane(folder, true, cx);
}

void Sidebar::refresh(Cx& cx, bool reveal) {
    refresh_tags(cx);
    if (right_root) load_folder_pane(*right_root, reveal, cx);
    cx.notify();
}

void Sidebar::refresh_tags(Cx& cx) {
    if (!drawn_) {
        tags_due_ = true;
        return;
    }
    tags_due_ = false;
    // Walks the whole notes folder, whichever folder the pane shows, but skips folders whose names
    // start with a dot. The set drops duplicate tags and hands them over sorted, and the left
    // pane's list keeps that order.
    tags_task_ = cx.app().background(
        [root = root_dir, notes = notes_] {
            std::set<std::string> found;
            // The index keeps every note's tags: only the notes it does not
            // know (or knows no more as they are) are read.
            const KeptNotes kept(notes);
            platform::fs::walk(root, [&](const platform::fs::DirEntry& e) {
                if (e.is_dir)
                    return e.name.starts_with(".") ? platform::fs::WalkAction::SkipDir : platform::fs::WalkAction::Continue;
                if (!e.is_file || e.path.extension() != ".org") return platform::fs::WalkAction::Continue;
                if (auto tags = note_tags(kept, e.path, platform::fs::canonical_or_self(e.path)))
                    for (std::string& tag : *tags) found.insert(std::move(tag));
                return platform::fs::WalkAction::Continue;
            });
            return found;
        },
        [weak = cx.weak_entity()](std::set<std::string> found, platform::App& app) {
            (void)weak.update(app, [&](Sidebar& s, Cx& c) {
                s.tags.clear();
                for (const std::string& t : found) s.tags.push_back({t});
                c.notify();
            });
        });
}

void Sidebar::set_active_file(const Path& path, Cx& cx) {
    Path p = platform::fs::canonical_or_self(path);
    if (active_file && *active_file == p) return;
    // Set before any folder is loaded below, because listing_arrived reads it to find the row to
    // reveal.
    active_file = p;
    if (selected_favorite_file && platform::fs::canonical_or_self(*selected_favorite_file) != p)
        selected_favorite_file.reset();
    // The file is not among the rows last read, so the first favourite folder that holds it is
    // shown; without one the pane stays where it is. The new rows arrive later, so the lookup
    // below still finds nothing and listing_arrived makes the selection. reveal_pending_ tells
    // that this is on its way.
    if (!file_entry_id_for(p)) {
        for (const Path& folder : favorite_folders) {
            if (path_within(p, platform::fs::canonical_or_self(folder))) {
                select_favorite(folder, cx);
                break;
            }
        }
    }
    if (auto id = file_entry_id_for(p)) {
        open_folders_above(p);
        apply_tag_filter();
        selected_id = id;
    } else if (!reveal_pending_) {
        // A row left highlighted would name a note that is no longer the one open.
        selected_id.reset();
    }
    cx.notify();
}

// Takes the file shown after this one, else the one before. With files a, b and c, b gives c and c
// gives b; a lone file, or one that is not shown, gives none. Folder rows are passed over.
std::optional<Path> Sidebar::next_visible_file(const Path& path) const {
    Path p = platform::fs::canonical_or_self(path);
    std::vector<const FileEntry*> files;
    for (const FileEntry& e : visible_entries)
        if (!e.is_dir) files.push_back(&e);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (platform::fs::canonical_or_self(files[i]->path) != p) continue;
        if (i + 1 < files.size()) return files[i + 1]->path;
        if (i > 0) return files[i - 1]->path;
        return std::nullopt;
    }
    return std::nullopt;
}

void Sidebar::set_sort_mode(SortMode mode, Cx& cx) {
    if (mode == sort_mode) return;
    sort_mode = mode;
    // Reorders the rows already held. A listing still on its way is brought into the new order by
    // listing_arrived.
    right_entries = sort_tree(right_entries, mode);
    apply_tag_filter();
    settings::AppState::save_sort_mode(std::string(sort_mode_key(mode)));
    cx.notify();
}

// ---- divider

void Sidebar::start_divider_drag(float x, Cx& cx) {
    // The starting position and width stay fixed for the whole drag, so a pointer that runs past a
    // limit and comes back picks the divider up where it left it.
    dragging_divider = true;
    drag_start_x = x;
    drag_start_width = left_width;
    cx.notify();
}

void Sidebar::drag_divider(float x, Cx& cx) {
    if (!dragging_divider) return;
    auto widths = divider_drag_widths(drag_start_width, drag_start_x, x, left_width, right_width);
    if (!widths) return;
    left_width = widths->first;
    right_width = widths->second;
    cx.notify();
}

void Sidebar::end_divider_drag(Cx& cx) {
    if (!dragging_divider) return;
    dragging_divider = false;
    cx.notify();
}

}  // namespace quorvel
