#pragma once
// The note graph of a folder: one node per Org file, one link per link written
// in a file that leads to another file of the folder, and the questions the
// navigation panels ask of it (backlinks, outgoing links, neighbourhoods,
// degrees, tags, communities).
//
// Building reads files and canonicalises paths; everything else is pure
// computation over the finished value, which may be read from several threads.
// Headings follow the graph's own rule: a run of stars at a line start followed
// by any white space (a tab or even a line break).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "org_core/link_resolver.hpp"

namespace graph {

using Path = std::filesystem::path;

// Only Reference is ever produced here; the other kinds keep their numbers
// for callers that add links of their own, and the queries ignore them.
enum class LinkType : std::uint8_t { Reference = 0, Reserved1 = 1, Reserved2 = 2, Reserved3 = 3, Reserved4 = 4 };

struct GraphNode {
    std::string id;  // file_node_id of the file's path
    std::string title;
    Path path;  // canonical path, or the path as listed when that failed
    std::vector<std::string> tags;      // "#+FILETAGS:" tags in file order, repeats kept
    std::vector<std::string> headings;  // normalised heading titles
    std::vector<std::string> heading_tags;  // the headings' own tags, each once, in the order first met
    // The note's own property drawer (above its first heading); its "ID" is the note's.
    std::unordered_map<std::string, std::string> properties;
    unsigned level = 0;       // 0: the node stands for a whole file
    std::size_t offset = 0;   // where the node's text starts in the file
};

struct GraphLink {
    std::string source;
    std::string target;
    LinkType link_type = LinkType::Reference;
    bool operator==(const GraphLink&) const = default;
};

// One line of the backlinks panel.
struct BacklinkEntry {
    std::string title;
    std::string path;
    bool operator==(const BacklinkEntry&) const = default;
};

struct GraphData {
    std::vector<GraphNode> nodes;
    std::vector<GraphLink> links;
    std::unordered_map<std::string, std::size_t> node_index;
    // Every link index under both endpoints, ascending.
    std::unordered_map<std::string, std::vector<std::size_t>> link_index;

    // Must run again after `nodes` or `links` change.
    void rebuild_indices();

    // Looks the path up as passed, without canonicalising it.
    std::optional<std::size_t> node_index_for_file(const Path& path) const;
    std::size_t degree(std::string_view id) const;
    std::size_t max_degree() const;
    // The other end of every link of the node, in link order (repeats kept).
    std::vector<std::string> neighbors(std::string_view id) const;
    // The start ids and every node within `hops` links of them.
    std::unordered_set<std::string> n_hop_neighbors(const std::vector<std::string>& starts, std::size_t hops) const;
    std::vector<std::pair<const GraphNode*, const GraphLink*>> backlinks_for_node(std::string_view id) const;
    std::vector<BacklinkEntry> backlinks_for_file(const Path& path) const;
    std::vector<BacklinkEntry> outgoing_links_for_file(const Path& path) const;
    // Distinct file tags, most frequent first.
    std::vector<std::string> all_tags_by_frequency() const;

    // One community label per node, numbered by first appearance (node 0 has 0):
    // the local-moving phase of modularity optimisation on the undirected links.
    std::vector<std::size_t> detect_communities() const;
};

// Records that live only while a folder is scanned.
struct HeadingInfo {
    unsigned level = 0;
    std::string title;
    std::vector<std::string> tags;
    std::unordered_map<std::string, std::string> properties;  // first drawer within 500 bytes
    std::size_t offset = 0;
};

struct RawLink {
    std::string target;  // as written, escapes kept
    std::size_t offset = 0;
};

struct FileRecord {
    Path path;
    std::vector<HeadingInfo> headings;
    std::vector<RawLink> links;
};

struct ScannedFile {
    GraphNode node;
    std::vector<HeadingInfo> headings;
    std::vector<RawLink> links;
};

// Builds the whole graph; an unreadable folder gives an empty graph. A leading
// "~" is not expanded.
GraphData scan_directory(const Path& folder);
// Walks the tree depth first (links to folders followed, each folder entered
// once so link loops end; folders starting with "." skipped) and scans every
// regular file with the extension "org".
void scan_dir_recursive(const Path& folder, std::vector<GraphNode>& nodes, std::vector<FileRecord>& records);
// Absent when the file cannot be read as UTF-8.
std::optional<ScannedFile> scan_file(const Path& path);
// The same for a text already read from `path`.
ScannedFile scan_text(const Path& path, std::string_view text);
std::vector<HeadingInfo> extract_headings(std::string_view text);
// The tags of `headings`, each once, in the order first met.
std::vector<std::string> heading_tags(const std::vector<HeadingInfo>& headings);
std::vector<GraphLink> resolve_links(const std::vector<GraphNode>& nodes, const std::vector<FileRecord>& records);
// False for a raw link target that can never lead to another note (a web or
// mail link, a search in its own note): `resolve_links` drops those unread,
// so a caller keeping raw links for later passes need not keep them.
bool may_name_a_note(std::string_view raw_target);
// A scanned file's parts as the caller keeps them (not copied); they must
// outlive the call.
struct FileRecordRef {
    const Path* path;
    const std::vector<HeadingInfo>* headings;
    const std::vector<RawLink>* links;
};
// Runs `body(i)` for every i in [0, count), on as many threads as the caller
// gives, and returns when all are done.
using ParallelFor = std::function<void(std::size_t count, const std::function<void(std::size_t)>& body)>;
// The same links in the same order; each file's links are resolved by
// `parallel` when given (the lookups are shared read-only), else in turn.
std::vector<GraphLink> resolve_links(const std::vector<GraphNode>& nodes, const std::vector<FileRecordRef>& records,
                                     const ParallelFor& parallel = {});

// The path as text, invalid UTF-8 replaced by U+FFFD.
std::string file_node_id(const Path& path);

// A notes folder read once and then kept current, for a program that shows
// its graph and follows its IDs while notes are written. `refresh` walks the
// folder again (the same walk as `scan_directory`) and reads only the Org
// files that are new or whose size or modification time changed, dropping
// those that are gone; the graph and the ID index are then built from the
// kept scans, so a refresh after a save costs one walk, the files that
// changed and one resolution pass. Each file is read once for both.
//
// Paths are canonical, as in the graph; the ID index's entries name the same
// paths. Not thread-safe: one thread at a time (the caller's lock).
class FolderScan {
public:
    explicit FolderScan(Path folder);

    // True when a file was added, changed or dropped (the first call reads
    // every file). An unreadable folder leaves the scan empty.
    bool refresh();
    GraphData graph() const;
    // Every ":ID:" of the kept files, a file's own drawer's included (with an
    // empty heading); a duplicate in a file met later wins.
    link_resolver::OrgIdIndex id_index() const;
    // Every Org file the last walk met, those it could not read included: as
    // the walk listed it and as its canonical path, both lexically normal, so
    // a path can be asked about without touching the disk.
    std::unordered_set<std::string> note_paths() const;

    const Path& folder() const { return folder_; }
    std::size_t file_count() const { return files_.size(); }

private:
    struct Kept {
        Path listed;  // the path as the walk met it
        std::int64_t modified_ns = 0;
        std::uintmax_t size = 0;
        ScannedFile scanned;
        std::vector<std::pair<std::string, std::string>> ids;
    };
    Path folder_;
    std::vector<Kept> files_;  // in walk order
    std::vector<Path> walked_;  // every Org file of the last walk, as listed
};

}  // namespace graph
