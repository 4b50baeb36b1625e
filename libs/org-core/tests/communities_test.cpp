/*
 * Checks community detection on small hand-made graphs. Each graph is built by make_graph, and the
 * result is compared as one label per node, in node order, with labels numbered by first
 * appearance.
 */
#include "org_core/graph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace communities_test {

using graph::GraphData;
using Labels = std::vector<std::size_t>;

namespace {

// Node ids are the decimal positions "0" to n-1, so a link names its nodes by index. The indices
// are rebuilt last, once nodes and links are in place.
GraphData make_graph(std::size_t n, const std::vector<std::pair<std::string, std::string>>& links) {
    GraphData g;
    for (std::size_t i = 0; i < n; ++i) {
        graph::GraphNode node;
        node.id = std::to_string(i);
        g.nodes.push_back(node);
    }
    for (const auto& [source, target] : links) g.links.push_back({source, target, graph::LinkType::Reference});
    g.rebuild_indices();
    return g;
}

}  // namespace

TEST(Communities, PairAndChainMerge) {
    EXPECT_EQ(make_graph(2, {{"0", "1"}}).detect_communities(), (Labels{0, 0}));
    EXPECT_EQ(make_graph(3, {{"0", "1"}, {"1", "2"}}).detect_communities(), (Labels{0, 0, 0}));
}

TEST(Communities, NothingToMerge) {
    EXPECT_TRUE(GraphData{}.detect_communities().empty());
    // A link from a node to itself and a link to an id no node has join nothing, so each node
    // keeps its own label.
    EXPECT_EQ(make_graph(3, {{"0", "0"}, {"1", "ghost"}}).detect_communities(), (Labels{0, 1, 2}));
}

TEST(Communities, TwoTrianglesAndAnIsolatedNode) {
    // 0-1-2 and 4-5-6 are triangles joined by one link 2-4; 3 stands alone.
    const auto g = make_graph(7, {{"0", "1"}, {"1", "2"}, {"2", "0"}, {"4", "5"}, {"5", "6"}, {"6", "4"}, {"2", "4"}});
    EXPECT_EQ(g.detect_communities(), (Labels{0, 0, 0, 1, 2, 2, 2}));
}

TEST(Communities, RepeatedLinksWeighMore) {
    // 1 is tied to 0 twice and to 2 once, so it stays with 0.
    const auto g = make_graph(4, {{"0", "1"}, {"1", "0"}, {"1", "2"}, {"2", "3"}, {"3", "2"}});
    EXPECT_EQ(g.detect_communities(), (Labels{0, 0, 1, 1}));
}

}  // namespace communities_test
