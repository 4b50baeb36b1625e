/*
 * Keeps one record per note of a folder and works out, pass by pass, which notes must be read
 * again. A pass stats or lists paths, drops what is gone and hands the paths whose stamp differs
 * from their record to read_and_file, which reads them on several threads and then updates the
 * containers on the calling thread. Dropped and freshly read paths gather in removed_ and dirty_
 * until flush_cache stores them, so a flush belongs after a pass. The snapshot method builds graph
 * data, an ID index and a set of paths from the records as they stand.
 */
#include "notes_index/folder_index.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/unicode.hpp"

namespace quorvel {

namespace fs = platform::fs;

// Byte order with '/' lowest: a/x.org comes before a-b.org although '-' is the smaller byte. All
// paths below one folder stand together, which the range scans in refresh_paths rely on.
bool WalkOrder::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // The separator sorts before every other byte: a folder's entries come
        // before a sibling whose name merely starts with the folder's.
        if (a[i] == '/') return true;
        if (b[i] == '/') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// The threads draw indices from one shared counter, so a slow item holds up one thread while the
// others go on. Calls of body overlap, so it must not write to anything two indices share.
void parallel_for(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) body(i);
    };
    std::vector<std::thread> helpers;
    // Few items are done by the caller alone. With 64 items and 8 threads, 7 helpers start;
    // threads = 0 counts as 1 and starts none.
    const std::size_t extra = count < 64 ? 0 : std::max(threads, 1u) - 1;
    for (std::size_t h = 0; h < extra; ++h)
        helpers.emplace_back([&] {
            // Every core but below the UI thread: a frame asked for while the
            // folder is read is drawn first.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
            work();
        });
    work();
    for (auto& t : helpers) t.join();
}

namespace {

bool hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The notes below `dir`, as listed.
void walk_notes(const fs::Path& dir, std::vector<std::string>& out) {
    fs::walk(dir, [&](const fs::DirEntry& e) {
        if (e.is_dir) return hidden(e.path.filename().native()) ? fs::WalkAction::SkipDir : fs::WalkAction::Continue;
        // Only regular files are read: opening a pipe named "x.org" would block.
        if (e.is_file && e.path.extension().native() == ".org") out.push_back(e.path.native());
        return fs::WalkAction::Continue;
    });
}

// The closing slash keeps /n/ab/x.org from passing as something below /n/a.
std::string under(const std::string& dir) { return dir.ends_with('/') ? dir : dir + "/"; }

}  // namespace

FolderIndex::FolderIndex(fs::Path folder, fs::Path cache_file)
    : folder_(std::move(folder)), cache_file_(std::move(cache_file)) {}

// changed_ is set only if the path was known, but the path goes to removed_ either way. Taking it
// out of dirty_ keeps it from standing in both sets.
void FolderIndex::drop(const std::string& listed) {
    if (records_->erase(listed)) changed_ = true;
    if (walked_.erase(listed)) changed_ = true;
    dirty_.erase(listed);
    removed_.insert(listed);
}

// Reading is parallel, filing is not: each thread fills the slot of its own index, and the
// containers are touched only after parallel_for has returned.
void FolderIndex::read_and_file(const std::vector<std::string>& paths, unsigned threads) {
    std::vector<std::optional<NoteRecord>> read(paths.size());
    parallel_for(paths.size(), threads, [&](std::size_t i) { read[i] = read_note_record(paths[i]); });
    read_ += paths.size();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        changed_ = true;
        walked_.insert(paths[i]);
        if (!read[i]) {
            // Not UTF-8 (any more) or gone between the walk and the read: no node.
            records_->erase(paths[i]);
            removed_.insert(paths[i]);
            dirty_.erase(paths[i]);
            continue;
        }
        (*records_)[paths[i]] = std::make_shared<const NoteRecord>(std::move(*read[i]));
        dirty_.insert(paths[i]);
        removed_.erase(paths[i]);
    }
}

bool FolderIndex::refresh_all(unsigned threads) {
    changed_ = first_;
    read_ = 0;
    if (first_ && !cache_file_.empty()) {
        cache_ = NotesCache::open(cache_file_);
        if (cache_) {
            auto on_threads = [threads](std::size_t count, const std::function<void(std::size_t)>& body) {
                parallel_for(count, threads, body);
            };
            for (NoteRecord& r : cache_->load(folder_, on_threads)) {
                // Copied first: the assignment below evaluates its right side before the
                // subscript, and by then r has been moved from.
                std::string key = r.listed;
                (*records_)[key] = std::make_shared<const NoteRecord>(std::move(r));
            }
            // After the load: a file found damaged there was rebuilt.
            cache_state_ = cache_->how_opened();
        }
    }
    // Settled before first_ is cleared and stale records go: source_ becomes "cache" when the
    // first pass began with cached records, even if some notes are then read from disk.
    const bool from_cache = first_ && !records_->empty();
    first_ = false;
    std::vector<std::string> listed;
    walk_notes(folder_, listed);
    std::set<std::string, WalkOrder> met(listed.begin(), listed.end());
    std::vector<std::string> stale;
    // Collected first, because drop erases from records_ while this loop would still be walking
    // it.
    for (const auto& [path, record] : *records_)
        if (!met.count(path)) stale.push_back(path);
    for (const std::string& path : stale) drop(path);
    for (auto it = walked_.begin(); it != walked_.end();) {
        if (met.count(*it)) {
            ++it;
        } else {
            it = walked_.erase(it);
            changed_ = true;
        }
    }
    // The stat of every note on the threads too: a folder of tens of thousands.
    std::vector<char> fresh(listed.size(), 0);
    // Each thread writes only its own char, where the packed bits of a vector<bool> would share
    // bytes. A path without a record or a stamp stays 0 and is read below, so an unreadable note
    // is tried again on each full pass.
    parallel_for(listed.size(), threads, [&](std::size_t i) {
        auto found = records_->find(listed[i]);
        if (found == records_->end()) return;
        auto stamp = stamp_of(listed[i]);
        fresh[i] = stamp && *stamp == found->second->stamp;
    });
    std::vector<std::string> to_read;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!fresh[i]) to_read.push_back(listed[i]);
        else walked_.insert(listed[i]);
    }
    read_and_file(to_read, threads);
    source_ = from_cache ? "cache" : "disk";
    return changed_;
}

// Judges by the path alone, not by extension or file type. With the folder /n, /n/a/x.org passes,
// while /n itself and /n/.git/x.org do not. Hidden folders above the notes folder do not count,
// since only the part below it is tested.
bool FolderIndex::is_note_path(const fs::Path& path) const {
    const std::string& p = path.native();
    const std::string root = under(folder_.native());
    if (!p.starts_with(root)) return false;
    for (const auto& part : fs::Path(p.substr(root.size())))
        if (hidden(part.native())) return false;
    return true;
}

bool FolderIndex::refresh_paths(const std::vector<fs::Path>& paths, unsigned threads) {
    changed_ = false;
    read_ = 0;
    std::vector<std::string> to_read;
    for (const fs::Path& path : paths) {
        if (!is_note_path(path)) continue;
        const std::string& p = path.native();
        struct stat info {};
        const bool exists = ::stat(p.c_str(), &info) == 0;
        if (exists && S_ISDIR(info.st_mode)) {
            // A folder made, moved in or changed: its notes as they are now.
            std::vector<std::string> listed;
            walk_notes(path, listed);
            std::set<std::string, WalkOrder> met(listed.begin(), listed.end());
            std::vector<std::string> gone;
            const std::string prefix = under(p);
            // Starts at the first known path below the folder and stops at the first one outside
            // it. The paths are collected because drop erases from walked_ and would invalidate
            // the iterator.
            for (auto it = walked_.lower_bound(prefix); it != walked_.end() && it->starts_with(prefix); ++it)
                if (!met.count(*it)) gone.push_back(*it);
            for (const std::string& g : gone) drop(g);
            for (std::string& l : listed) {
                auto found = records_->find(l);
                auto stamp = stamp_of(l);
                if (found == records_->end() || !stamp || !(*stamp == found->second->stamp))
                    to_read.push_back(std::move(l));
            }
            continue;
        }
        if (exists && S_ISREG(info.st_mode) && path.extension().native() == ".org") {
            auto found = records_->find(p);
            // An empty stamp equals no record's stamp, so a note that vanished since the stat
            // above goes to read_and_file, which removes the record if the read fails.
            if (found == records_->end() || !(stamp_of(p) == found->second->stamp)) to_read.push_back(p);
            continue;
        }
        // Gone (deleted, or renamed away): the note, or every note of the folder.
        drop(p);
        // A path that is gone does not tell whether it was a file or a folder, so known notes
        // below it are looked for too.
        const std::string prefix = under(p);
        std::vector<std::string> gone;
        for (auto it = walked_.lower_bound(prefix); it != walked_.end() && it->starts_with(prefix); ++it)
            gone.push_back(*it);
        for (const std::string& g : gone) drop(g);
    }
    // A note can be named itself and also be found through its folder. unique removes only
    // neighbours, hence the sort.
    std::sort(to_read.begin(), to_read.end());
    to_read.erase(std::unique(to_read.begin(), to_read.end()), to_read.end());
    read_and_file(to_read, threads);
    return changed_;
}

NotesSnapshot FolderIndex::snapshot(unsigned threads) const {
    auto data = std::make_shared<graph::GraphData>();
    std::vector<graph::FileRecordRef> files;
    data->nodes.reserve(records_->size());
    files.reserve(records_->size());
    auto ids = std::make_shared<link_resolver::OrgIdIndex>();
    for (const auto& [listed, record] : *records_) {
        data->nodes.push_back(record->scanned.node);
        files.push_back(graph::FileRecordRef{&record->scanned.node.path, &record->scanned.headings, &record->scanned.links});
        for (const auto& [id, heading] : record->ids)
            ids->ids.insert_or_assign(id, link_resolver::OrgIdEntry{record->scanned.node.path, heading});
    }
    data->links = graph::resolve_links(data->nodes, files, [threads](std::size_t count, const std::function<void(std::size_t)>& body) {
        parallel_for(count, threads, body);
    });
    files.clear();
    data->rebuild_indices();
    auto paths = std::make_shared<std::unordered_set<std::string>>();
    paths->reserve(walked_.size() * 2);
    // Both names of a note go in, the listed one and the one its record was scanned under, so a
    // note reached through a link is found by either.
    for (const std::string& listed : walked_) paths->insert(fs::Path(listed).lexically_normal().native());
    for (const auto& [listed, record] : *records_) paths->insert(record->scanned.node.path.lexically_normal().native());
    NotesSnapshot out;
    out.graph.communities = std::make_shared<const std::vector<std::size_t>>(data->detect_communities());
    out.graph.tags_by_frequency = std::make_shared<const std::vector<std::string>>(data->all_tags_by_frequency());
    out.graph.folder = folder_;
    out.graph.data = std::move(data);
    out.ids = std::move(ids);
    out.note_paths = std::move(paths);
    // Copies the container but shares the records: a pass replaces a record's pointer and does not
    // alter the record, so this snapshot stays as it is.
    out.notes = std::make_shared<const NoteRecords>(*records_);
    out.source = source_;
    out.read = read_;
    return out;
}

// Does nothing without an open cache or without changes. If store fails, both sets are kept and
// the next flush tries again.
void FolderIndex::flush_cache() {
    if (!cache_ || (dirty_.empty() && removed_.empty())) return;
    std::vector<const NoteRecord*> records;
    records.reserve(dirty_.size());
    for (const std::string& path : dirty_)
        if (auto found = records_->find(path); found != records_->end()) records.push_back(found->second.get());
    std::vector<std::string> removed(removed_.begin(), removed_.end());
    if (cache_->store(folder_, records, removed)) {
        dirty_.clear();
        removed_.clear();
    }
}

}  // namespace quorvel
