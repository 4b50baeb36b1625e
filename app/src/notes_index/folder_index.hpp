#pragma once
// The records of every note of one notes folder, kept current by passes that
// read only what changed: `refresh_all` walks the folder and compares every
// note's size and modification time with its record (the first pass takes
// the records of the cache kept between runs, when there is one), and
// `refresh_paths` looks only at the paths named (files or folders that were
// created, changed, renamed or deleted). Notes are read on `threads` threads
// at once. What changed is written to the cache by `flush_cache`.
//
// Notes are the regular files with the extension "org" below the folder,
// folders whose name starts with "." skipped, links to folders followed and
// each folder entered once. Not thread-safe: one thread at a time (the
// caller's lock); the snapshots it hands out are immutable.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "notes_index/notes_cache.hpp"
#include "notes_index/notes_snapshot.hpp"

namespace quorvel {

class FolderIndex {
public:
    // `folder` canonical; `cache_file` empty for none.
    FolderIndex(platform::fs::Path folder, platform::fs::Path cache_file);

    // True when a note was added, changed or dropped (the first call: always).
    bool refresh_all(unsigned threads);
    bool refresh_paths(const std::vector<platform::fs::Path>& paths, unsigned threads);
    // Made on `threads` threads (the links of each note resolved at once).
    NotesSnapshot snapshot(unsigned threads = 1) const;
    // Writes what the passes changed since the last flush to the cache.
    void flush_cache();

    const platform::fs::Path& folder() const { return folder_; }
    std::size_t note_count() const { return records_->size(); }
    // How the cache file was met ("opened", "created", "rebuilt"), or "none".
    const std::string& cache_state() const { return cache_state_; }

private:
    // Reads the listed paths (on several threads) and files each result; a
    // path that gave no note loses its record.
    void read_and_file(const std::vector<std::string>& paths, unsigned threads);
    void drop(const std::string& listed);
    bool is_note_path(const platform::fs::Path& path) const;

    platform::fs::Path folder_;
    platform::fs::Path cache_file_;
    std::unique_ptr<NotesCache> cache_;
    std::string cache_state_ = "none";
    bool first_ = true;
    bool changed_ = false;
    std::size_t read_ = 0;  // notes read by the last pass
    std::string source_ = "disk";
    std::shared_ptr<NoteRecords> records_ = std::make_shared<NoteRecords>();
    std::set<std::string, WalkOrder> walked_;  // every note path met, unreadable ones too
    std::set<std::string, WalkOrder> dirty_, removed_;  // not yet in the cache
};

// Runs `body(i)` for every i in [0, count) on `threads` threads (the caller's
// one of them) and returns when all are done.
void parallel_for(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body);

}  // namespace quorvel
