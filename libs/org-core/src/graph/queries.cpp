// Indices and the questions the panels ask of a finished graph.
#include "org_core/graph.hpp"

#include "platform/fs.hpp"

#include <algorithm>
#include <unordered_set>

namespace graph {

namespace fs = platform::fs;

namespace {

// Gives a reference into link_index, or to one shared empty list, so an unknown id and an id
// without links look the same to callers. The reference must not outlive the next rebuild_indices,
// which clears the index.
const std::vector<std::size_t>& links_of(const GraphData& graph, std::string_view id) {
    static const std::vector<std::size_t> none;
    const auto found = graph.link_index.find(std::string(id));
    return found == graph.link_index.end() ? none : found->second;
}

// Returns null for an unknown id and for a position past the end of nodes. The pointer leads into
// the nodes vector, so it holds only until that vector changes.
const GraphNode* node_by_id(const GraphData& graph, const std::string& id) {
    const auto found = graph.node_index.find(id);
    if (found == graph.node_index.end() || found->second >= graph.nodes.size()) return nullptr;
    return &graph.nodes[found->second];
}

// The nodes that stand for the file, in node order.
std::vector<const GraphNode*> nodes_for_file(const GraphData& graph, const Path& canonical) {
    const std::string text = fs::lossy(canonical);
    std::vector<const GraphNode*> matching;
    for (const auto& node : graph.nodes) {
        // Walks all nodes instead of asking node_index, because several nodes may match one file
        // and the index keeps a single position per id.
        if (fs::lossy(node.path) == text || node.id == text || node.path == canonical) matching.push_back(&node);
    }
    return matching;
}

}  // namespace

// The indices hold positions, not pointers, so this must run again after nodes or links are
// changed or reordered; the queries below read the lists it builds.
void GraphData::rebuild_indices() {
    node_index.clear();
    node_index.reserve(nodes.size());
    // With a repeated id the later node wins: nodes 2 and 5 sharing an id leave 5 in the index.
    for (std::size_t i = 0; i < nodes.size(); ++i) node_index.insert_or_assign(nodes[i].id, i);
    link_index.clear();
    link_index.reserve(nodes.size());
    for (std::size_t j = 0; j < links.size(); ++j) {
        // Each link is filed under both ends. Links 0: A→B and 1: C→A give A the list {0, 1}, B
        // {0} and C {1}, so a query that cares about direction has to check source or target
        // itself.
        link_index[links[j].source].push_back(j);
        link_index[links[j].target].push_back(j);
    }
}

// The path is turned into an id as given, without being made canonical, so it must have the form
// the node was stored under.
std::optional<std::size_t> GraphData::node_index_for_file(const Path& path) const {
    const auto found = node_index.find(file_node_id(path));
    if (found == node_index.end()) return std::nullopt;
    return found->second;
}

// Counts links in both directions, not distinct neighbours: A→B together with B→A gives A a degree
// of 2.
std::size_t GraphData::degree(std::string_view id) const { return links_of(*this, id).size(); }

std::size_t GraphData::max_degree() const {
    std::size_t best = 0;
    for (const auto& node : nodes) best = std::max(best, degree(node.id));
    return best;
}

std::vector<std::string> GraphData::neighbors(std::string_view id) const {
    std::vector<std::string> result;
    for (const std::size_t j : links_of(*this, id)) {
        if (j >= links.size()) continue;
        const GraphLink& link = links[j];
        // Takes whichever end is not the given id. Two links between the same pair yield the same
        // neighbour twice; n_hop_neighbors filters such repeats through its set.
        result.push_back(link.source != id ? link.source : link.target);
    }
    return result;
}

// Breadth-first search: the frontier holds just the ids first reached in the previous round. The
// starts are part of the result, so zero hops returns them alone, and on a chain A-B-C one hop
// from A gives A and B.
std::unordered_set<std::string> GraphData::n_hop_neighbors(const std::vector<std::string>& starts,
                                                           std::size_t hops) const {
    std::unordered_set<std::string> seen(starts.begin(), starts.end());
    std::vector<std::string> frontier = starts;
    for (std::size_t hop = 0; hop < hops; ++hop) {
        std::vector<std::string> next;
        for (const auto& id : frontier) {
            for (auto& neighbor : neighbors(id)) {
                // The set takes a copy, so the string can still be moved into the next frontier
                // afterwards.
                if (seen.insert(neighbor).second) next.push_back(std::move(neighbor));
            }
        }
        frontier = std::move(next);
    }
    return seen;
}

std::vector<std::pair<const GraphNode*, const GraphLink*>> GraphData::backlinks_for_node(std::string_view id) const {
    std::vector<std::pair<const GraphNode*, const GraphLink*>> result;
    for (const std::size_t j : links_of(*this, id)) {
        if (j >= links.size()) continue;
        const GraphLink& link = links[j];
        // The index also lists links that leave this node, so those are filtered out here.
        if (link.target != id || link.link_type != LinkType::Reference) continue;
        if (const GraphNode* source = node_by_id(*this, link.source)) result.emplace_back(source, &link);
    }
    return result;
}

std::vector<BacklinkEntry> GraphData::backlinks_for_file(const Path& path) const {
    const Path canonical = fs::canonical_or_self(path);
    std::vector<BacklinkEntry> result;
    std::unordered_set<std::string> added;
    for (const GraphNode* node : nodes_for_file(*this, canonical)) {
        for (const auto& [source, link] : backlinks_for_node(node->id)) {
            std::string source_path = fs::lossy(source->path);
            // One entry per source file, even when several nodes of this file are linked from it;
            // the first one met supplies the title.
            if (!added.insert(source_path).second) continue;
            result.push_back(BacklinkEntry{source->title, std::move(source_path)});
        }
    }
    return result;
}

std::vector<BacklinkEntry> GraphData::outgoing_links_for_file(const Path& path) const {
    const Path canonical = fs::canonical_or_self(path);
    std::vector<BacklinkEntry> result;
    std::unordered_set<std::string> added;
    for (const GraphNode* node : nodes_for_file(*this, canonical)) {
        for (const std::size_t j : links_of(*this, node->id)) {
            if (j >= links.size()) continue;
            const GraphLink& link = links[j];
            if (link.source != node->id || link.link_type != LinkType::Reference) continue;
            const GraphNode* target = node_by_id(*this, link.target);
            // Links to a node of the same file and links whose target has no node are left out.
            if (target == nullptr || target->path == canonical) continue;
            std::string target_path = fs::lossy(target->path);
            if (!added.insert(target_path).second) continue;
            result.push_back(BacklinkEntry{target->title, std::move(target_path)});
        }
    }
    return result;
}

std::vector<std::string> GraphData::all_tags_by_frequency() const {
    std::unordered_map<std::string, std::size_t> counts;
    for (const auto& node : nodes) {
        for (const auto& tag : node.tags) ++counts[tag];
    }
    std::vector<std::pair<std::string, std::size_t>> ordered(counts.begin(), counts.end());
    // Tags with equal counts stay in the hash map's iteration order, which is unspecified, so
    // callers cannot rely on the order of ties.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> tags;
    tags.reserve(ordered.size());
    for (auto& [tag, count] : ordered) tags.push_back(std::move(tag));
    return tags;
}

}  // namespace graph
