#pragma once
// The "Linked Files" panel: for the note open in the editor, the notes that
// link to it ("Backlinks") and the notes it links to ("Outgoing Links"), each
// with its title and its path inside the notes folder; a click on an entry
// hands its path to `on_file_open`.
//
// The panel works on the notes folder's graph that the main view scans once
// on the pool (`set_graph`); until it arrives the lists are empty and the
// panel shows "No linked files found". An active file set before that is
// kept and answered when the graph comes. The graph is never rescanned: notes
// written while the program runs show at the next start. UI thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/notes_graph.hpp"
#include "ports/panel_ports.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"

namespace quorvel {

// What an entry shows: its title, or the file stem when it has none
// ("Untitled" when the stem is not UTF-8) …
std::string backlink_entry_title(const graph::BacklinkEntry& entry);
// … and its path inside the notes folder, or only its file name when it lies outside.
std::string backlink_entry_subtitle(const graph::BacklinkEntry& entry, const std::optional<Path>& notes_dir);

class BacklinksPanel {
public:
    using Cx = platform::Context<BacklinksPanel>;

    static BacklinksPanel make(platform::Window& window, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // Takes the scanned graph (replacing an earlier one) and answers the active file; redraws.
    void set_graph(const NotesGraph& graph, Cx& cx);
    // Canonicalised when possible; the same file again does nothing.
    void set_active_file(const Path& path, Cx& cx);
    void set_on_file_open(FileCallback callback) { on_file_open_ = std::move(callback); }
    void recompute_backlinks();

    const std::vector<graph::BacklinkEntry>& backlinks() const { return backlinks_; }
    const std::vector<graph::BacklinkEntry>& outgoing() const { return outgoing_; }
    const std::optional<Path>& active_file() const { return active_file_; }
    bool has_graph() const { return graph_ != nullptr; }
    // How often the lists were recomputed (each costs two graph queries).
    int recomputations() const { return recomputations_; }

    bool backlinks_expanded = true;
    bool outgoing_expanded = true;

    // ---- keys: the key that moves between the panes gives the panel the
    // keys with its first entry selected; Up and Down move over the entries
    // shown (of open sections), Enter or Space opens the selected one.
    // One entry: its list (true: Backlinks) and its place there.
    using KeyRow = std::pair<bool, std::size_t>;
    // False without a focus handle.
    bool take_keys(platform::Window& window, Cx& cx);
    bool has_keys(const platform::Window& window) const;
    void select_next(int step, Cx& cx);
    // The selected entry's path, which Enter hands to `on_file_open`.
    std::optional<std::string> selected_path() const;
    const std::optional<KeyRow>& key_row() const { return key_row_; }
    const std::optional<platform::FocusHandle>& focus_handle() const { return focus_handle_; }

private:
    std::vector<KeyRow> shown_rows() const;
    platform::AnyElement render_section(const char* id, const char* label, const std::vector<graph::BacklinkEntry>& entries,
                                        bool expanded, bool backlinks_section, platform::Window& window, Cx& cx);
    platform::AnyElement render_entry(const graph::BacklinkEntry& entry, bool selected, platform::Window& window, Cx& cx);

    std::vector<graph::BacklinkEntry> backlinks_;
    std::vector<graph::BacklinkEntry> outgoing_;
    std::shared_ptr<const graph::GraphData> graph_;
    std::optional<Path> active_file_;
    std::optional<Path> notes_dir_;
    std::optional<platform::FocusHandle> focus_handle_;
    FileCallback on_file_open_;
    std::optional<KeyRow> key_row_;
    int recomputations_ = 0;
};

}  // namespace quorvel
