#pragma once
// The notes folder as the program knows it: its note graph (for the backlinks
// panel and the graph view), its ID index (for following `id:` links) and
// what the sidebar shows of each note, read on the background threads (every
// core) when the main window opens and kept current. Nothing of it runs on
// the UI thread but the hand-over of a finished snapshot.
//
// The first pass takes the records kept between runs in the cache file
// (notes_index/notes_cache.hpp) and reads only the notes whose size or
// modification time changed; `refresh` walks the folder again the same way,
// `paths_changed` looks only at the paths named (a save, a rename, another
// program's change). Each pass that found a change (and the first one,
// always) hands `deliver` a new immutable snapshot on the UI thread; passes
// asked for while one runs are merged and done once, after it. What changed
// is then written to the cache, also off the UI thread.
//
// The folder is canonicalised and loses a trailing "/" here, once, so every
// path the index hands out lies under it as the editor and the panels compare.
// UI thread only; the kept records live on the pool behind their own lock,
// and a pass still running when the index is dropped delivers nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "notes_index/notes_snapshot.hpp"
#include "paths/paths.hpp"
#include "platform/task.hpp"

namespace platform {
class App;
}

namespace quorvel {

class NotesIndex {
public:
    using Deliver = std::function<void(const NotesSnapshot&, platform::App&)>;

    // Starts the first pass over `folder` (an existing folder); `cache_file`
    // empty keeps no cache.
    static std::shared_ptr<NotesIndex> start(const Path& folder, platform::App& app, Deliver deliver,
                                             Path cache_file = {});

    // Reads the folder again soon; nothing is delivered when nothing changed.
    void refresh(platform::App& app);
    // Looks again at these paths only: notes or folders below the notes
    // folder that may have been created, changed, renamed or deleted.
    void paths_changed(std::vector<Path> paths, platform::App& app);
    // The canonical notes folder.
    const Path& folder() const { return folder_; }
    // A pass is running or asked for.
    bool busy() const { return running_ || again_; }
    // For the tests' report: "reading" until the first snapshot, then
    // "ready"; where the notes came from, how many the last pass read, how
    // many there are and how the cache file was met.
    struct State {
        std::string state = "reading";
        std::string source;
        std::string cache = "none";
        std::size_t notes = 0;
        std::size_t read = 0;
        std::size_t passes = 0;
    };
    const State& state() const { return state_; }

    struct Kept;

private:
    void start_pass(platform::App& app);
    void ask(platform::App& app);

    Path folder_;
    Deliver deliver_;
    std::shared_ptr<Kept> kept_;
    std::weak_ptr<NotesIndex> self_;
    platform::Task<void> pass_;
    platform::Task<void> flush_;
    bool running_ = false;
    bool again_ = false;
    bool delivered_ = false;
    bool whole_ = true;  // the next pass walks the whole folder
    std::vector<Path> paths_;  // else these
    State state_;
};

// The notes folder as the index keeps it: canonical, no trailing "/".
Path notes_folder_path(const Path& folder);

}  // namespace quorvel
