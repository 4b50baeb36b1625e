// Community labels: the local-moving phase of modularity optimisation.
#include "org_core/graph.hpp"

#include <cstdint>
#include <unordered_map>

namespace graph {

namespace {

// Upper bound on full sweeps over the nodes; a sweep that moves nothing ends the loop sooner.
constexpr int kMaxPasses = 10;

// Each usable link is entered at both ends, so two links between the same nodes give two entries
// and pull twice as hard. Links with an unresolved end, or from a node to itself, count nowhere,
// not even in the degrees.
std::vector<std::vector<std::size_t>> neighbour_lists(const GraphData& graph) {
    const std::size_t n = graph.nodes.size();
    std::vector<std::vector<std::size_t>> adjacent(n);
    for (const auto& link : graph.links) {
        const auto source = graph.node_index.find(link.source);
        const auto target = graph.node_index.find(link.target);
        if (source == graph.node_index.end() || target == graph.node_index.end()) continue;
        const std::size_t a = source->second;
        const std::size_t b = target->second;
        if (a == b || a >= n || b >= n) continue;
        adjacent[a].push_back(b);
        adjacent[b].push_back(a);
    }
    return adjacent;
}

}  // namespace

std::vector<std::size_t> GraphData::detect_communities() const {
    const std::size_t n = nodes.size();
    if (n == 0) return {};
    const auto adjacent = neighbour_lists(*this);

    std::vector<std::int64_t> degree(n);
    std::int64_t total_degree = 0;
    for (std::size_t v = 0; v < n; ++v) {
        degree[v] = static_cast<std::int64_t>(adjacent[v].size());
        total_degree += degree[v];
    }
    std::vector<std::size_t> community(n);
    for (std::size_t v = 0; v < n; ++v) community[v] = v;
    // Without usable links every node keeps its own label, and the gain below never divides by a
    // zero m.
    if (total_degree == 0) return community;

    // Community totals are kept up to date on every move; being integer sums they
    // equal the totals recomputed from the assignment after all moves so far.
    std::vector<std::int64_t> sigma = degree;
    std::vector<std::int64_t> count(n, 0);  // neighbour entries of the visited node per community
    std::vector<std::size_t> candidates;    // communities met among its neighbours, first meeting first
    const double m = static_cast<double>(total_degree);

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (adjacent[i].empty()) continue;
            candidates.clear();
            for (const std::size_t v : adjacent[i]) {
                // Relies on count being all zero between nodes: the step from 0 to 1 lists a
                // community exactly once.
                if (count[community[v]]++ == 0) candidates.push_back(community[v]);
            }
            const std::size_t a = community[i];
            const std::int64_t k_i = degree[i];
            const std::int64_t k_a = count[a];
            std::size_t best = a;
            double best_gain = 0.0;
            for (const std::size_t c : candidates) {
                if (c == a) continue;
                // Gain of leaving a for c, with node i taken out of sigma[a] first. For two nodes
                // joined by one link, m is 2 and both sigmas are 1, so node 0 sees 1/2 + (1 - 1 -
                // 1) * 1 / 4 = 0.25 and moves.
                const double gain = static_cast<double>(count[c] - k_a) / m +
                                    static_cast<double>((sigma[a] - k_i - sigma[c]) * k_i) / (m * m);
                // Strictly greater: a zero gain leaves the node in place, and among equal gains
                // the community met first wins.
                if (gain > best_gain) {
                    best = c;
                    best_gain = gain;
                }
            }
            // Clears only the entries this node touched, which costs less than wiping all n.
            for (const std::size_t c : candidates) count[c] = 0;
            if (best != a) {
                sigma[a] -= k_i;
                sigma[best] += k_i;
                community[i] = best;
                moved = true;
            }
        }
        if (!moved) break;
    }

    std::unordered_map<std::size_t, std::size_t> labels;
    std::vector<std::size_t> result(n);
    for (std::size_t v = 0; v < n; ++v) {
        // The size is read before the insertion, so labels run from 0 in order of first
        // appearance: communities 7, 3, 7 become 0, 1, 0.
        result[v] = labels.try_emplace(community[v], labels.size()).first->second;
    }
    return result;
}

}  // namespace graph
