#pragma once
// The notes folder as the program knows it: its note graph (for the backlinks
// panel and the graph view) and its ID index (for following `id:` links),
// read on the background pool when the main window opens and kept current:
// `refresh` reads the folder again, off the UI thread and only the notes that
// are new or changed, after the program saved, created, renamed, moved or
// deleted a note. Each pass that found a change (and the first one, always)
// hands `deliver` a new immutable snapshot on the UI thread; a refresh asked
// for while a pass runs is done once, after it.
//
// The folder is canonicalised and loses a trailing "/" here, once, so every
// path the index hands out lies under it as the editor and the panels compare.
// UI thread only; the kept scan lives on the pool behind its own lock, and a
// pass still running when the index is dropped delivers nothing.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "ports/notes_graph.hpp"
#include "org_core/link_resolver.hpp"
#include "paths/paths.hpp"
#include "platform/task.hpp"

namespace platform {
class App;
}

namespace quorvel {

struct NotesSnapshot {
    NotesGraph graph;
    std::shared_ptr<const link_resolver::OrgIdIndex> ids;
    // Every note's path, as the walk listed it and canonical (see graph::FolderScan).
    std::shared_ptr<const std::unordered_set<std::string>> note_paths;
};

class NotesIndex {
public:
    using Deliver = std::function<void(const NotesSnapshot&, platform::App&)>;

    // Starts the first pass over `folder` (an existing folder).
    static std::shared_ptr<NotesIndex> start(const Path& folder, platform::App& app, Deliver deliver);

    // Reads the folder again soon; nothing is delivered when nothing changed.
    void refresh(platform::App& app);
    // The canonical notes folder.
    const Path& folder() const { return folder_; }
    // A pass is running or asked for.
    bool busy() const { return running_ || again_; }

    struct Kept;

private:
    void start_pass(platform::App& app);

    Path folder_;
    Deliver deliver_;
    std::shared_ptr<Kept> kept_;
    std::weak_ptr<NotesIndex> self_;
    platform::Task<void> pass_;
    bool running_ = false;
    bool again_ = false;
    bool delivered_ = false;
};

// The notes folder as the index keeps it: canonical, no trailing "/".
Path notes_folder_path(const Path& folder);

}  // namespace quorvel
