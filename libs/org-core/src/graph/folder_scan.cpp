// A notes folder kept current between refreshes: only what changed is read again.
#include "org_core/graph.hpp"
#include "org_core/file_form.hpp"

#include <system_error>

#include "graph/org_walk.hpp"
#include "platform/fs.hpp"

namespace graph {

namespace {

namespace fs = platform::fs;

struct ListedPathHash {
    std::size_t operator()(const Path& path) const { return std::filesystem::hash_value(path); }
};

}  // namespace

FolderScan::FolderScan(Path folder) : folder_(std::move(folder)) {}

// Rebuilds the file list in walk order, moving unchanged records over, and returns whether
// anything differs from the last refresh.
bool FolderScan::refresh() {
    std::unordered_map<Path, std::size_t, ListedPathHash> kept_at;
    // The map holds its own copies of the paths, so lookups still work after records have been
    // moved out of files_.
    for (std::size_t i = 0; i < files_.size(); ++i) kept_at.emplace(files_[i].listed, i);
    std::vector<Kept> next;
    bool changed = false;
    std::vector<Path> walked;
    walk_org_files(folder_, [&](const Path& listed) {
        // Recorded before any check, so a file that yields no node still counts in the comparison
        // below and in note_paths().
        walked.push_back(listed);
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(listed, ec);
        const auto modified = fs::modified_time(listed);
        if (ec || !modified.ok()) return;
        const std::int64_t modified_ns = modified->seconds * 1'000'000'000 + modified->nanoseconds;
        if (auto at = kept_at.find(listed); at != kept_at.end()) {
            Kept& kept = files_[at->second];
            // Size and time must both match for the old scan to be reused without opening the
            // file.
            if (kept.modified_ns == modified_ns && kept.size == size) {
                next.push_back(std::move(kept));
                return;
            }
        }
        changed = true;
        auto text = fs::read_to_string(listed);
        if (!text.ok()) return;  // not UTF-8 (any more): no node
        // Offsets into the text the editor shows for this file, whatever its line ends.
        document::to_text_in_place(*text);
        const Path path = fs::canonical_or_self(listed);
        // The listed path is kept as the key for the next refresh, while the scan gets the
        // canonical one.
        next.push_back(Kept{listed, modified_ns, size, scan_text(path, *text),
                            link_resolver::OrgIdIndex::extract_ids_from_text(*text)});
    });
    // Files that are gone leave fewer kept than before.
    changed = changed || next.size() != files_.size() || walked != walked_;
    // Replaced only now, because the comparison above needs the previous lists.
    files_ = std::move(next);
    walked_ = std::move(walked);
    return changed;
}

// Works from the kept scans alone, reading no file. Nodes and records are filled in the same
// order, and the indices are rebuilt once the links are in place.
GraphData FolderScan::graph() const {
    GraphData graph;
    std::vector<FileRecord> records;
    graph.nodes.reserve(files_.size());
    records.reserve(files_.size());
    for (const Kept& kept : files_) {
        graph.nodes.push_back(kept.scanned.node);
        records.push_back(FileRecord{kept.scanned.node.path, kept.scanned.headings, kept.scanned.links});
    }
    graph.links = resolve_links(graph.nodes, records);
    graph.rebuild_indices();
    return graph;
}

// When two files carry the same id, the one later in files_ wins, since insert_or_assign
// overwrites.
link_resolver::OrgIdIndex FolderScan::id_index() const {
    link_resolver::OrgIdIndex index;
    for (const Kept& kept : files_) {
        for (const auto& [id, heading] : kept.ids)
            index.ids.insert_or_assign(id, link_resolver::OrgIdEntry{kept.scanned.node.path, heading});
    }
    return index;
}

// Holds each note under its listed path and, if it was scanned, its node path too, so either
// spelling is found. Normalising is purely textual: a/./b.org becomes a/b.org.
std::unordered_set<std::string> FolderScan::note_paths() const {
    std::unordered_set<std::string> paths;
    for (const Path& listed : walked_) paths.insert(listed.lexically_normal().native());
    for (const Kept& kept : files_) paths.insert(kept.scanned.node.path.lexically_normal().native());
    return paths;
}

}  // namespace graph
