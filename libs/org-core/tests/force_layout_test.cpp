#include "org_core/force_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace force_layout_test {

using force_layout::ForceNode;
using force_layout::ForceParams;
using force_layout::ForceSimulation;
using Links = std::vector<std::pair<std::size_t, std::size_t>>;

namespace {

// What the graph view passes.
ForceParams graph_view_params() {
    ForceParams p;
    p.charge_strength = -700.0f;
    p.collide_padding = 20.0f;
    p.link_strength = 0.3f;
    p.link_iterations = 1;
    p.alpha_decay = 0.05f;
    p.alpha_target = 0.0f;
    p.alpha_min = 0.001f;
    p.velocity_decay = 0.25f;
    p.center_strength = 0.3f;
    p.enable_collide = true;
    p.enable_center = true;
    return p;
}

// Every force off and no damping: a step moves each node by its new velocity.
ForceParams quiet_params() {
    ForceParams p;
    p.alpha_min = 0.001f;
    return p;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_nodes(const std::vector<ForceNode>& a, const std::vector<ForceNode>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(same_bits(a[i].x, b[i].x) && same_bits(a[i].y, b[i].y)) << "node " << i;
        EXPECT_TRUE(same_bits(a[i].vx, b[i].vx) && same_bits(a[i].vy, b[i].vy)) << "node " << i;
    }
}

}  // namespace

TEST(ForceLayout, SpiralStart) {
    const ForceSimulation sim(50, {}, graph_view_params());
    ASSERT_EQ(sim.nodes.size(), 50u);
    EXPECT_EQ(sim.nodes[0].x, 0.0f);
    EXPECT_EQ(sim.nodes[0].y, 0.0f);
    EXPECT_EQ(sim.nodes[1].x, 10.0f * cosf(2.3999631f));
    EXPECT_EQ(sim.nodes[1].y, 10.0f * sinf(2.3999631f));
    for (std::size_t i = 0; i < sim.nodes.size(); ++i) {
        const ForceNode& n = sim.nodes[i];
        EXPECT_NEAR(std::hypot(n.x, n.y), 10.0 * std::sqrt(static_cast<double>(i)), 1e-3) << i;
        EXPECT_EQ(n.vx, 0.0f);
        EXPECT_EQ(n.radius, 5.0f);
        EXPECT_FALSE(n.pinned);
    }
    EXPECT_EQ(sim.alpha, 1.0f);
    EXPECT_EQ(sim.center.x, 0.0f);
}

TEST(ForceLayout, CoolsBelowTheMinimumAfter135Steps) {
    ForceSimulation sim(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, graph_view_params());
    for (int step = 0; step < 134; ++step) sim.tick();
    EXPECT_GE(sim.alpha, 0.001f);
    const auto before = sim.nodes;
    sim.tick();
    EXPECT_LT(sim.alpha, 0.001f);
    bool moved = false;
    for (std::size_t i = 0; i < before.size(); ++i) moved |= before[i].x != sim.nodes[i].x;
    EXPECT_TRUE(moved);

    // A cooled simulation stands still, alpha included.
    const auto cooled = sim.nodes;
    const float alpha = sim.alpha;
    sim.tick();
    expect_same_nodes(sim.nodes, cooled);
    EXPECT_TRUE(same_bits(sim.alpha, alpha));
    for (const auto& n : sim.nodes) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
}

TEST(ForceLayout, EmptyAndSingleNode) {
    ForceSimulation empty(0, {{0, 1}}, graph_view_params());
    empty.tick();
    EXPECT_EQ(empty.alpha, 1.0f);

    ForceSimulation one(1, {}, graph_view_params());
    one.center = {100.0f, -50.0f};
    one.tick();
    // Only the pull towards the centre acts: (p - centre) · alpha · 0.3, damped by 0.75.
    EXPECT_FLOAT_EQ(one.nodes[0].x, 100.0f * 0.3f * 0.75f);
    EXPECT_FLOAT_EQ(one.nodes[0].y, -50.0f * 0.3f * 0.75f);
}

TEST(ForceLayout, ChargeSign) {
    ForceParams p = quiet_params();
    p.charge_strength = 10.0f;
    ForceSimulation apart(2, {}, p);
    apart.nodes[1] = ForceNode{4.0f, 0.0f};
    apart.tick();
    EXPECT_FLOAT_EQ(apart.nodes[0].x, -10.0f / 16.0f);  // c times the unit vector over the squared distance
    EXPECT_FLOAT_EQ(apart.nodes[1].x, 4.0f + 10.0f / 16.0f);

    p.charge_strength = -10.0f;
    ForceSimulation together(2, {}, p);
    together.nodes[1] = ForceNode{4.0f, 0.0f};
    together.tick();
    EXPECT_GT(together.nodes[0].x, 0.0f);
    EXPECT_LT(together.nodes[1].x, 4.0f);
}

TEST(ForceLayout, CoincidentNodesSeparateAlongTheCounterAngle) {
    ForceParams p = quiet_params();
    p.enable_collide = true;
    ForceSimulation sim(2, {}, p);
    sim.nodes[1] = sim.nodes[0] = ForceNode{3.0f, 3.0f};
    sim.tick();
    const float push = (10.0f - 1.0f) * 0.5f;  // (R0 + R1 - 1) / 2 along a unit vector
    EXPECT_NEAR(sim.nodes[0].x, 3.0f + std::cos(13.0) * push, 1e-4);
    EXPECT_NEAR(sim.nodes[0].y, 3.0f + std::sin(13.0) * push, 1e-4);
    EXPECT_NEAR(sim.nodes[1].x, 3.0f - std::cos(13.0) * push, 1e-4);
    EXPECT_NEAR(sim.nodes[1].y, 3.0f - std::sin(13.0) * push, 1e-4);
}

TEST(ForceLayout, PinnedNodeStays) {
    ForceSimulation sim(5, {{0, 1}, {1, 2}}, graph_view_params());
    sim.nodes[1].pinned = true;
    sim.nodes[1].vx = 7.0f;
    const ForceNode start = sim.nodes[1];
    for (int step = 0; step < 20; ++step) {
        sim.tick();
        EXPECT_EQ(sim.nodes[1].x, start.x);
        EXPECT_EQ(sim.nodes[1].y, start.y);
        EXPECT_EQ(sim.nodes[1].vx, 0.0f);
        EXPECT_EQ(sim.nodes[1].vy, 0.0f);
    }
}

TEST(ForceLayout, BadLinksHaveNoEffect) {
    ForceSimulation plain(4, {{0, 1}}, graph_view_params());
    ForceSimulation extra(4, {{0, 1}, {2, 9}, {9, 2}, {3, 3}}, graph_view_params());
    for (int step = 0; step < 5; ++step) {
        plain.tick();
        extra.tick();
    }
    expect_same_nodes(plain.nodes, extra.nodes);
}

TEST(ForceLayout, SpringIterationsAddUp) {
    ForceParams p = quiet_params();
    p.link_strength = 0.3f;
    p.link_iterations = 1;
    ForceSimulation once(2, {{0, 1}}, p);
    once.nodes[1].x = 100.0f;
    p.link_iterations = 3;
    ForceSimulation thrice(2, {{0, 1}}, p);
    thrice.nodes[1].x = 100.0f;
    once.tick();
    thrice.tick();
    ASSERT_GT(once.nodes[0].vx, 0.0f);  // a stretched link pulls the ends together
    EXPECT_FLOAT_EQ(thrice.nodes[0].vx, 3.0f * once.nodes[0].vx);
    EXPECT_FLOAT_EQ(thrice.nodes[1].vx, 3.0f * once.nodes[1].vx);
}

namespace {

// The many-body and collision passes written the plain way, one pair at a time.
void reference_step(std::vector<ForceNode>& nodes, const ForceParams& p, float alpha) {
    const std::size_t n = nodes.size();
    const std::vector<ForceNode> copy = nodes;
    const float c = alpha * p.charge_strength;
    for (std::size_t j = 0; j < n; ++j) {
        if (nodes[j].pinned) continue;
        float sx = 0.0f, sy = 0.0f;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == j) continue;
            const float dx = copy[j].x - copy[k].x, dy = copy[j].y - copy[k].y;
            const float h = std::max(dx * dx + dy * dy, 1.0f);
            const float w = c / (h * sqrtf(h));
            sx += dx * w;
            sy += dy * w;
        }
        nodes[j].vx += sx;
        nodes[j].vy += sy;
    }
    std::uint64_t counter = 13;
    for (std::size_t j = 0; j < n; ++j, counter = 13 + 20 * j) {
        for (std::size_t k = j + 1; k < n; ++k, counter += 13) {
            float dx = copy[j].x - copy[k].x, dy = copy[j].y - copy[k].y;
            float l = sqrtf(dx * dx + dy * dy);
            if (l < 0.01f) {
                dx = cosf(static_cast<float>(counter));
                dy = sinf(static_cast<float>(counter));
                l = sqrtf(dx * dx + dy * dy);
            }
            const float m = std::max(l, 0.01f);
            const float rj = copy[j].radius + p.collide_padding, rk = copy[k].radius + p.collide_padding;
            const float o = rj + rk;
            if (!(m < o)) continue;
            const float s = (o - m) / m;
            float share_j = rk * rk / (rj * rj + rk * rk);
            if (nodes[j].pinned) share_j = 0.0f;
            if (nodes[k].pinned) share_j = 1.0f;
            if (!nodes[j].pinned) {
                nodes[j].vx += dx * (s * share_j);
                nodes[j].vy += dy * (s * share_j);
            }
            if (!nodes[k].pinned) {
                nodes[k].vx -= dx * (s * (1.0f - share_j));
                nodes[k].vy -= dy * (s * (1.0f - share_j));
            }
        }
    }
    for (auto& node : nodes) {
        if (node.pinned) {
            node.vx = node.vy = 0.0f;
            continue;
        }
        node.x += node.vx;
        node.y += node.vy;
    }
}

}  // namespace

TEST(ForceLayout, MatchesThePairByPairDefinitionBitForBit) {
    // An odd count, pinned nodes, coincident and touching nodes, so that every
    // lane and tail of the vector paths is exercised.
    ForceParams p = quiet_params();
    p.charge_strength = -700.0f;
    p.collide_padding = 20.0f;
    p.enable_collide = true;
    ForceSimulation sim(37, {}, p);
    sim.nodes[5].pinned = true;
    sim.nodes[30].pinned = true;
    sim.nodes[8].x = sim.nodes[9].x;
    sim.nodes[8].y = sim.nodes[9].y;
    sim.nodes[33].x = sim.nodes[2].x;
    sim.nodes[33].y = sim.nodes[2].y;
    sim.nodes[12].radius = 40.0f;
    std::vector<ForceNode> expected = sim.nodes;
    float alpha = sim.alpha;
    for (int step = 0; step < 3; ++step) {
        reference_step(expected, p, alpha);
        sim.tick();
        alpha = sim.alpha;
    }
    expect_same_nodes(sim.nodes, expected);
}


// The layout must settle for any graph a notes folder can give: stars with one
// note linked from everywhere, cliques, long chains and random graphs with
// hubs, laid out with the graph view's parameters and its degree-sized discs.
namespace {

struct Graph {
    std::string name;
    std::size_t nodes = 0;
    Links links;
};

Graph star(std::size_t leaves) {
    Graph g{"star of " + std::to_string(leaves), leaves + 1, {}};
    for (std::size_t i = 1; i <= leaves; ++i) g.links.emplace_back(i, 0);
    return g;
}

Graph clique(std::size_t n) {
    Graph g{"clique of " + std::to_string(n), n, {}};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) g.links.emplace_back(i, j);
    return g;
}

Graph chain(std::size_t n) {
    Graph g{"chain of " + std::to_string(n), n, {}};
    for (std::size_t i = 1; i < n; ++i) g.links.emplace_back(i - 1, i);
    return g;
}

// A notes folder's shape: a few hubs linked from many notes, random links
// between the others, some notes without any link, repeated links.
Graph hubs(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Graph g{"hubs, " + std::to_string(n) + " nodes, seed " + std::to_string(seed), n, {}};
    const std::size_t hub_count = 1 + rng() % 4;
    for (std::size_t i = hub_count; i < n; ++i) {
        if (rng() % 4 != 0) g.links.emplace_back(i, rng() % hub_count);
        const std::size_t extra = rng() % 3;
        for (std::size_t e = 0; e < extra; ++e) g.links.emplace_back(i, rng() % n);
    }
    return g;
}

// The simulation the graph view builds: its parameters, discs sized by degree.
ForceSimulation graph_view_layout(const Graph& g) {
    ForceSimulation sim(g.nodes, g.links, graph_view_params());
    std::vector<float> degree(g.nodes, 0.0f);
    for (const auto& [a, b] : g.links) {
        if (a == b) continue;
        degree[a] += 1.0f;
        degree[b] += 1.0f;
    }
    for (std::size_t i = 0; i < g.nodes; ++i) sim.nodes[i].radius = 5.0f * (0.5f * degree[i] + 1.0f);
    return sim;
}

// Steps until the layout stands still, checking that every position stays finite.
void settle(ForceSimulation& sim) {
    int steps = 0;
    while (sim.alpha >= sim.params.alpha_min) {
        sim.tick();
        ++steps;
        for (const auto& node : sim.nodes)
            ASSERT_TRUE(std::isfinite(node.x) && std::isfinite(node.y)) << "step " << steps;
    }
    EXPECT_EQ(steps, 135);
}

void expect_compact_and_apart(const ForceSimulation& sim) {
    // About as large as its discs laid side by side, padding included, so the
    // camera's fit shows it whole.
    double disc_area = 0.0;
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const auto& node : sim.nodes) {
        const double padded = node.radius + sim.params.collide_padding;
        disc_area += padded * padded * 4.0;
        x0 = std::min(x0, node.x - node.radius);
        x1 = std::max(x1, node.x + node.radius);
        y0 = std::min(y0, node.y - node.radius);
        y1 = std::max(y1, node.y + node.radius);
    }
    const double packed_side = std::sqrt(disc_area);
    EXPECT_LT(x1 - x0, 3.0 * packed_side);
    EXPECT_LT(y1 - y0, 3.0 * packed_side);

    // Nodes stand apart: no disc covers another's centre, and hardly any two
    // discs touch.
    std::size_t touching = 0;
    std::size_t pairs = 0;
    for (std::size_t j = 0; j < sim.nodes.size(); ++j) {
        for (std::size_t k = j + 1; k < sim.nodes.size(); ++k) {
            const auto& a = sim.nodes[j];
            const auto& b = sim.nodes[k];
            const float d = std::hypot(a.x - b.x, a.y - b.y);
            EXPECT_GT(d, std::max(a.radius, b.radius)) << "nodes " << j << " and " << k;
            if (d < a.radius + b.radius) ++touching;
            ++pairs;
        }
    }
    EXPECT_LE(touching, 1 + pairs / 1000);
}

void expect_settles(const Graph& g) {
    SCOPED_TRACE(g.name);
    ForceSimulation sim = graph_view_layout(g);
    settle(sim);
    expect_compact_and_apart(sim);
}

}  // namespace

TEST(ForceLayoutSettles, StarsSettleWhateverTheirDegree) {
    // Up to 36 leaves the plain springs settled; from about 40 they diverged.
    for (std::size_t leaves : {1u, 2u, 36u, 40u, 100u, 300u}) expect_settles(star(leaves));
}

TEST(ForceLayoutSettles, CliquesAndChainsSettle) {
    for (std::size_t n : {3u, 12u, 41u}) expect_settles(clique(n));
    for (std::size_t n : {2u, 50u, 250u}) expect_settles(chain(n));
}

TEST(ForceLayoutSettles, RandomGraphsWithHubsSettle) {
    for (unsigned seed = 1; seed <= 12; ++seed) expect_settles(hubs(20 + seed * 23, seed));
}

TEST(ForceLayoutSettles, DraggingANodeOfASettledLayoutKeepsItTogether) {
    // A drag pins the node under the pointer and restarts the layout at alpha 1.
    for (const Graph& g : {hubs(150, 7), star(60), chain(80)}) {
        SCOPED_TRACE(g.name);
        ForceSimulation sim = graph_view_layout(g);
        settle(sim);
        sim.alpha = 1.0f;
        sim.nodes[1].pinned = true;
        sim.nodes[1].x += 60.0f;
        settle(sim);
        expect_compact_and_apart(sim);
    }
}

// Large layouts: the quadtree's many-body force and the collision grid.
namespace {

ForceParams approximate(ForceParams p) {
    p.theta = 0.9f;
    p.exact_up_to = 0;
    return p;
}

// Scattered nodes with a few wide discs, coincident pairs and one far stray.
ForceSimulation scattered(std::size_t n, ForceParams p) {
    ForceSimulation sim(n, {}, p);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> where(-1500.0f, 1500.0f);
    for (auto& node : sim.nodes) {
        node.x = where(rng);
        node.y = where(rng);
        node.radius = 5.0f + static_cast<float>(rng() % 20);
    }
    for (std::size_t i = 0; i < 5; ++i) sim.nodes[i * 97].radius = 250.0f;
    sim.nodes[10].x = sim.nodes[11].x;
    sim.nodes[10].y = sim.nodes[11].y;
    sim.nodes[n - 1].x = 1.0e6f;
    sim.nodes[20].pinned = true;
    return sim;
}

// How far one step's velocities of `b` are from those of `a`, relative to their size.
double relative_difference(const ForceSimulation& a, const ForceSimulation& b) {
    double off = 0.0, size = 0.0;
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        off += std::hypot(a.nodes[i].vx - b.nodes[i].vx, a.nodes[i].vy - b.nodes[i].vy);
        size += std::hypot(a.nodes[i].vx, a.nodes[i].vy);
    }
    return off / size;
}

}  // namespace

TEST(ForceLayoutLarge, TheTreeForceIsCloseToEveryPairsSum) {
    ForceParams p = quiet_params();
    p.charge_strength = -700.0f;
    ForceSimulation exact = scattered(3000, p);
    ForceSimulation tree = scattered(3000, approximate(p));
    exact.tick();
    tree.tick();
    EXPECT_LT(relative_difference(exact, tree), 0.02);
    EXPECT_EQ(tree.nodes[20].vx, 0.0f);  // pinned: no force
}

TEST(ForceLayoutLarge, TheGridFindsTheCollisionsEveryPairTestFinds) {
    ForceParams p = quiet_params();
    p.collide_padding = 20.0f;
    p.enable_collide = true;
    ForceSimulation exact = scattered(3000, p);
    ForceSimulation grid = scattered(3000, approximate(p));
    exact.tick();
    grid.tick();
    // The same pushes, summed in another order.
    EXPECT_LT(relative_difference(exact, grid), 1e-5);
    std::size_t pushed = 0;
    for (const auto& node : exact.nodes) pushed += node.vx != 0.0f || node.vy != 0.0f;
    EXPECT_GT(pushed, 300u);  // the fixture does collide
}

TEST(ForceLayoutLarge, ALargeLayoutIsTheSameBitForBitEachRun) {
    const Graph g = hubs(6000, 3);
    const auto run = [&] {
        ForceSimulation sim(g.nodes, g.links, approximate(graph_view_params()));
        for (int step = 0; step < 5; ++step) sim.tick();
        return sim.nodes;
    };
    expect_same_nodes(run(), run());
}

TEST(ForceLayoutLarge, LargeFoldersSettleCompactAndApart) {
    for (unsigned seed : {2u, 9u}) {
        Graph g = hubs(4000, seed);
        SCOPED_TRACE(g.name);
        // Discs sized as the graph view sizes them: by the square root of the degree.
        ForceSimulation sim(g.nodes, g.links, approximate(graph_view_params()));
        std::vector<float> degree(g.nodes, 0.0f);
        for (const auto& [a, b] : g.links) {
            if (a == b) continue;
            degree[a] += 1.0f;
            degree[b] += 1.0f;
        }
        for (std::size_t i = 0; i < g.nodes; ++i) sim.nodes[i].radius = 5.0f * (0.5f * std::sqrt(degree[i]) + 1.0f);
        settle(sim);
        expect_compact_and_apart(sim);
    }
}

}  // namespace force_layout_test
