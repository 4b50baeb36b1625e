/*
 * Runs passes over the notes folder in the background, one at a time, and delivers their snapshots
 * through a callback. Requests only update flags and a path list; starting a pass takes these
 * over, and requests made while it runs collect for a single follow-up. The records live in a
 * shared, locked object that the background jobs hold themselves, while the completion callback
 * reaches the index through a weak pointer.
 */
#include "notes_index/notes_index.hpp"

#include <malloc.h>

#include <mutex>
#include <optional>
#include <thread>

#include "notes_index/folder_index.hpp"
#include "platform/app.hpp"
#include "platform/context.hpp"
#include "platform/fs.hpp"

namespace quorvel {

namespace {

// hardware_concurrency may return 0 when the count is unknown: 0 or 1 gives 2 threads, 8 gives 8.
unsigned reading_threads() { return std::max(2u, std::thread::hardware_concurrency()); }

// A pass frees about as much as it keeps (the notes' texts, the records it
// replaced, the previous snapshot's copies), spread over the reading threads'
// arenas: handed back at once, it does not stay in the program's footprint.
void give_back_freed_memory() { ::malloc_trim(0); }

}  // namespace

// The lock is needed because a cache write and the next pass can be on the pool at the same time.
struct NotesIndex::Kept {
    std::mutex lock;
    FolderIndex index;
    Kept(const Path& folder, const Path& cache_file) : index(folder, cache_file) {}
};

// "/home/u/notes/" becomes "/home/u/notes", while "/" has no relative part and stays as it is.
Path notes_folder_path(const Path& folder) {
    Path path = platform::fs::canonical_or_self(folder).lexically_normal();
    // "notes/" names the folder "notes": its last, empty component goes.
    if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
    return path;
}

std::shared_ptr<NotesIndex> NotesIndex::start(const Path& folder, platform::App& app, Deliver deliver,
                                              Path cache_file) {
    auto index = std::make_shared<NotesIndex>();
    index->folder_ = notes_folder_path(folder);
    index->deliver_ = std::move(deliver);
    index->kept_ = std::make_shared<Kept>(index->folder_, cache_file);
    // Must be set before the pass starts, since the completion callback copies this weak pointer.
    index->self_ = index;
    index->start_pass(app);
    return index;
}

void NotesIndex::refresh(platform::App& app) {
    whole_ = true;
    paths_.clear();
    ask(app);
}

void NotesIndex::paths_changed(std::vector<Path> paths, platform::App& app) {
    if (paths.empty()) return;
    // A pending whole walk covers these paths anyway, so they are dropped then.
    if (!whole_) paths_.insert(paths_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    ask(app);
}

void NotesIndex::ask(platform::App& app) {
    if (running_) {
        again_ = true;
        return;
    }
    start_pass(app);
}

void NotesIndex::start_pass(platform::App& app) {
    running_ = true;
    again_ = false;
    // Until something has been delivered, a pass walks the whole folder and makes a snapshot even
    // if nothing changed, so the receiver gets its first state.
    const bool always = !delivered_;
    const bool whole = whole_ || !delivered_;
    std::vector<Path> paths = std::move(paths_);
    // A moved-from vector has no guaranteed content; clearing it lets new requests gather from
    // empty.
    paths_.clear();
    whole_ = false;
    struct Result {
        std::optional<NotesSnapshot> snapshot;
        std::string cache;
        std::size_t notes = 0;
    };
    pass_ = app.background(
        [kept = kept_, whole, paths = std::move(paths), always]() -> Result {
            std::lock_guard<std::mutex> hold(kept->lock);
            const bool changed =
                whole ? kept->index.refresh_all(reading_threads()) : kept->index.refresh_paths(paths, reading_threads());
            Result out;
            out.cache = kept->index.cache_state();
            out.notes = kept->index.note_count();
            if (changed || always) out.snapshot = kept->index.snapshot(reading_threads());
            give_back_freed_memory();
            return out;
        },
        [weak = self_](Result result, platform::App& a) {
            auto self = weak.lock();
            // The index was dropped while the pass ran, so there is nobody to deliver to.
            if (!self) return;
            self->running_ = false;
            ++self->state_.passes;
            self->state_.cache = result.cache;
            self->state_.notes = result.notes;
            if (result.snapshot) {
                self->delivered_ = true;
                self->state_.state = "ready";
                self->state_.source = result.snapshot->source;
                self->state_.read = result.snapshot->read;
                self->deliver_(*result.snapshot, a);
                // The panels have what they show; the cache is written after.
                self->flush_ = a.background(
                    [kept = self->kept_] {
                        // A pass started meanwhile waits here for the write to end, or the write
                        // waits for the pass.
                        std::lock_guard<std::mutex> hold(kept->lock);
                        kept->index.flush_cache();
                        give_back_freed_memory();
                        return true;
                    },
                    [](bool, platform::App&) {});
            }
            // The next pass starts on a later turn, outside this task's own callback.
            if (self->again_)
                a.defer([weak](platform::App& later) {
                    // Another request may have started a pass before this turn came; the check
                    // keeps two from running at once.
                    if (auto again = weak.lock(); again && !again->running_) again->start_pass(later);
                });
        });
}

}  // namespace quorvel
