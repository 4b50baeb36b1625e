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

struct Lookups {
    std::unordered_map<Path, std::string, PathHash> by_path;
    std::unordered_map<std::string, std::vector<std::string>> by_title;
    std::unordered_map<std::string, std::string> by_id;

    Lookups(const std::vector<GraphNode>& nodes, const std::vector<FileRecord>& records) {
        for (const auto& node : nodes) {
            if (node.level == 0) by_path.insert_or_assign(node.path, node.id);
        }
        for (const auto& node : nodes) by_title[unicode::to_lower(node.title)].push_back(node.id);
        // The ID of a note's own drawer stands for the whole note; an ID under
        // one of its headings, met later, wins as before.
        for (const auto& node : nodes) {
            if (auto id = node.properties.find("ID"); id != node.properties.end()) by_id.insert_or_assign(id->second, node.id);
        }
        for (const auto& record : records) {
            const std::string file_id = file_node_id(record.path);
            for (const auto& heading : record.headings) {
                if (auto id = heading.properties.find("ID"); id != heading.properties.end()) {
                    by_id.insert_or_assign(id->second, file_id);
                }
            }
        }
    }

    std::optional<std::string> title(std::string_view text) const {
        const auto found = by_title.find(unicode::to_lower(unicode::trim(text)));
        if (found == by_title.end() || found->second.empty()) return std::nullopt;
        return found->second.front();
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

    // A link without a file part searches its own note: "*Heading" and
    // "#custom-id" always, a plain "Heading" when the note has a heading of
    // that name. Such a link never leads to another note, whatever headings
    // other notes have; a plain text naming no heading of its own note may
    // still name another note by its title.
    std::optional<std::string> destination(std::string_view t, const FileRecord& source) const {
        if (t.size() >= 3 && starts_with(t, "id:")) return in(by_id, t.substr(3));
        if (t.empty()) return title(t);
        if (starts_with(t, "#") || starts_with(t, "*")) return std::nullopt;
        if (starts_with(t, "file:")) return path(t.substr(5), source.path);
        if (t.find("://") != std::string_view::npos || (t.size() >= 7 && starts_with(t, "mailto:"))) {
            return std::nullopt;
        }
        if (ends_with(t, ".org") || t.find('/') != std::string_view::npos) return path(t, source.path);
        if (names_own_heading(t, source)) return std::nullopt;
        return title(t);
    }

    bool names_own_heading(std::string_view t, const FileRecord& source) const {
        // The lower-cased titles of the record met last, made once for all its links.
        if (lowered_for != &source) {
            lowered_for = &source;
            lowered.clear();
            for (const auto& heading : source.headings) lowered.push_back(unicode::to_lower(heading.title));
        }
        const std::string wanted = unicode::to_lower(unicode::trim(t));
        for (const std::string& title : lowered) {
            if (title == wanted) return true;
        }
        return false;
    }
    mutable const FileRecord* lowered_for = nullptr;
    mutable std::vector<std::string> lowered;
};

}  // namespace

std::vector<GraphLink> resolve_links(const std::vector<GraphNode>& nodes, const std::vector<FileRecord>& records) {
    const Lookups lookups(nodes, records);
    std::vector<GraphLink> links;
    // Repeats are dropped per source: the pairs of a source are all its own.
    std::unordered_map<std::string, std::unordered_set<std::string>> linked;
    for (const auto& record : records) {
        const std::string source = file_node_id(record.path);
        std::unordered_set<std::string>& targets = linked[source];
        for (const auto& raw : record.links) {
            auto target = lookups.destination(raw.target, record);
            if (!target || *target == source) continue;
            if (!targets.insert(*target).second) continue;
            links.push_back(GraphLink{source, std::move(*target), LinkType::Reference});
        }
    }
    return links;
}

}  // namespace graph
