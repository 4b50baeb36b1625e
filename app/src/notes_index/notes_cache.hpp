#pragma once
// The notes index kept between runs: one SQLite file in the user's cache
// folder ("$XDG_CACHE_HOME/quorvel", else "~/.cache/quorvel") holding a
// record per note (notes_index/note_record.hpp) with the file's size and
// modification time, so the next start reads again only the notes that
// changed. It is only a cache: the notes stay the truth, deleting the file
// loses nothing, and a file that is damaged, of another schema version or not
// a database at all is set aside and written anew, never trusted. A row
// whose bytes fail their checks is treated as absent (the note is read).
// Every statement takes its values as bound parameters.
//
// One owner thread at a time (the index's background pass); another
// program's copy may use the same file (SQLite's locking, a short wait).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notes_index/note_record.hpp"
#include "platform/fs.hpp"

struct sqlite3;

namespace quorvel {

class NotesCache {
public:
    // The cache file for this user.
    static platform::fs::Path default_file();

    // Opens (creating the folder and the file as needed) the cache at `file`;
    // none when no usable database can be had there (the index then works
    // without one).
    static std::unique_ptr<NotesCache> open(const platform::fs::Path& file);
    ~NotesCache();
    NotesCache(const NotesCache&) = delete;
    NotesCache& operator=(const NotesCache&) = delete;

    // Every sound record of notes below `folder` (a canonical path), decoded
    // by `parallel` when given.
    std::vector<NoteRecord> load(const platform::fs::Path& folder, const graph::ParallelFor& parallel = {});
    // Writes the records and removes the rows of the listed paths, in one
    // transaction; false when that failed (the cache is then as before).
    bool store(const platform::fs::Path& folder, const std::vector<const NoteRecord*>& records,
               const std::vector<std::string>& removed);

    // "opened" for a sound file met again, "created" for a new one, "rebuilt"
    // when a damaged or old one was replaced.
    const std::string& how_opened() const { return how_opened_; }

private:
    NotesCache(sqlite3* db, platform::fs::Path file) : db_(db), file_(std::move(file)) {}
    // The file set aside for a new one, empty; `db_` null when none could be made.
    void rebuild();
    sqlite3* db_ = nullptr;
    platform::fs::Path file_;
    std::string how_opened_;
};

}  // namespace quorvel
