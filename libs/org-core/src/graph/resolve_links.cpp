// Turning the raw links of every scanned file into links between nodes.
#include "org_core/graph.hpp"
#include "org_core/link_resolver.hpp"

#include "platform/fs.hpp"
#include "platform/unicode.hpp"

#include <unordered_set>

namespace graph {

namespace {

namespace fs = platform::fs;
namespace unicode = platform::unicode;

struct PathHash {
    // Consistent with path equality, which compares component by component.
    std::size_t operator()(const Path& path) const { return std::filesystem::hash_value(path); }
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Org reads property names without regard to case: ":id:" is an ID as ":ID:" is.
const std::string* property(const std::unordered_map<std::string, std::string>& properties, std::string_view name) {
    if (auto exact = properties.find(std::string(name)); exact != properties.end()) return &exact->second;
    for (const auto& [key, value] : properties)
        if (unicode::ascii_iequals(key, name)) return &value;
    return nullptr;
}

struct Lookups {
    std::unordered_map<Path, std::string, PathHash> by_path;
    std::unordered_map<std::string, std::string> by_id;

    Lookups(const std::vector<GraphNode>& nodes, const std::vector<FileRecordRef>& records) {
        for (const auto& node : nodes) {
            if (node.level == 0) by_path.insert_or_assign(node.path, node.id);
        }
        // The ID of a note's own drawer stands for the whole note; an ID under
        // one of its headings, met later, wins as before.
        for (const auto& node : nodes) {
            if (const std::string* id = property(node.properties, "ID")) by_id.insert_or_assign(*id, node.id);
        }
        for (const auto& record : records) {
            const std::string file_id = file_node_id(*record.path);
            for (const auto& heading : *record.headings) {
                if (const std::string* id = property(heading.properties, "ID")) by_id.insert_or_assign(*id, file_id);
            }
        }
    }

    static std::optional<std::string> in(const std::unordered_map<std::string, std::string>& map,
                                         std::string_view key) {
        const auto found = map.find(std::string(key));
        if (found == map.end()) return std::nullopt;
        return found->second;
    }

    std::optional<std::string> path(std::string_view text, const Path& source) const {
        const std::string_view path_part = text.substr(0, text.find("::"));
        if (path_part.empty()) return std::nullopt;
        Path joined;
        if (starts_with(path_part, "/") || starts_with(path_part, "~")) {
            joined = link_resolver::expand_tilde(path_part);
        } else {
            const Path parent = source.parent_path();
            joined = (parent.empty() ? Path(".") : parent) / Path(path_part);
        }
        // A node's path is canonical: a link that names it without a "." or
        // ".." after a folder name resolves to itself, so only the other
        // links pay for resolving every folder on their way.
        if (lexically_exact(path_part)) {
            if (auto found = by_path.find(joined.lexically_normal()); found != by_path.end()) return found->second;
        }
        const auto found = by_path.find(fs::canonical_or_self(joined));
        if (found == by_path.end()) return std::nullopt;
        return found->second;
    }

    // True when the relative part climbs ("..") only before any folder name,
    // so that its lexical form is the path the file system resolves (the
    // start it is joined to is canonical).
    static bool lexically_exact(std::string_view part) {
        bool named = false;
        std::size_t pos = 0;
        while (pos <= part.size()) {
            std::size_t slash = part.find('/', pos);
            if (slash == std::string_view::npos) slash = part.size();
            const std::string_view piece = part.substr(pos, slash - pos);
            if (piece == "..") {
                if (named) return false;
            } else if (!piece.empty() && piece != ".") {
                named = true;
            }
            pos = slash + 1;
        }
        return true;
    }

    // A link without a file part ("Heading", "*Heading", "#custom-id", a
    // radio target) is a search in its own note, as following it does: it
    // never leads to another note, whatever that note's title, file name or
    // headings. Only "id:" and file links name another note.
    std::optional<std::string> destination(std::string_view t, const FileRecordRef& source) const {
        if (!may_name_a_note(t)) return std::nullopt;
        if (starts_with(t, "id:")) return in(by_id, t.substr(3));
        if (starts_with(t, "file:")) return path(t.substr(5), *source.path);
        return path(t, *source.path);
    }
};

}  // namespace

bool may_name_a_note(std::string_view t) {
    if (t.size() >= 3 && starts_with(t, "id:")) return true;
    if (starts_with(t, "file:")) return true;
    if (t.empty() || starts_with(t, "#") || starts_with(t, "*")) return false;
    if (t.find("://") != std::string_view::npos || (t.size() >= 7 && starts_with(t, "mailto:"))) return false;
    return ends_with(t, ".org") || t.find('/') != std::string_view::npos;
}

namespace {

// One file's links, repeats and links to itself dropped.
std::vector<GraphLink> links_of_file(const Lookups& lookups, const FileRecordRef& record) {
    std::vector<GraphLink> out;
    const std::string source = file_node_id(*record.path);
    std::unordered_set<std::string> targets;
    for (const auto& raw : *record.links) {
        auto target = lookups.destination(raw.target, record);
        if (!target || *target == source) continue;
        if (!targets.insert(*target).second) continue;
        out.push_back(GraphLink{source, std::move(*target), LinkType::Reference});
    }
    return out;
}

}  // namespace

std::vector<GraphLink> resolve_links(const std::vector<GraphNode>& nodes, const std::vector<FileRecord>& records) {
    std::vector<FileRecordRef> refs;
    refs.reserve(records.size());
    for (const auto& r : records) refs.push_back(FileRecordRef{&r.path, &r.headings, &r.links});
    return resolve_links(nodes, refs);
}

std::vector<GraphLink> resolve_links(const std::vector<GraphNode>& nodes, const std::vector<FileRecordRef>& records,
                                     const ParallelFor& parallel) {
    const Lookups lookups(nodes, records);
    std::vector<std::vector<GraphLink>> per_file(records.size());
    auto one = [&](std::size_t i) { per_file[i] = links_of_file(lookups, records[i]); };
    if (parallel) parallel(records.size(), one);
    else
        for (std::size_t i = 0; i < records.size(); ++i) one(i);
    // Repeats are dropped per source; two files of one source (a link to a
    // note beside it) share that source's targets.
    std::unordered_map<std::string, std::size_t> files_of_source;
    for (const auto& r : records) ++files_of_source[file_node_id(*r.path)];
    std::size_t total = 0;
    for (const auto& l : per_file) total += l.size();
    std::vector<GraphLink> links;
    links.reserve(total);
    std::unordered_map<std::string, std::unordered_set<std::string>> shared;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (per_file[i].empty()) continue;
        const std::string& source = per_file[i].front().source;
        if (files_of_source[source] < 2) {
            std::move(per_file[i].begin(), per_file[i].end(), std::back_inserter(links));
        } else {
            auto& seen = shared[source];
            for (GraphLink& link : per_file[i])
                if (seen.insert(link.target).second) links.push_back(std::move(link));
        }
        std::vector<GraphLink>().swap(per_file[i]);
    }
    return links;
}

}  // namespace graph
