#include "org_core/force_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
        if (nodes[j].pinned) continue;
        for (std::size_t k = j + 1; k < n; ++k, counter += 13) {
            float dx = copy[j].x - copy[k].x, dy = copy[j].y - copy[k].y;
            float l = sqrtf(dx * dx + dy * dy);
            if (l < 0.01f) {
                dx = cosf(static_cast<float>(counter));
                dy = sinf(static_cast<float>(counter));
                l = sqrtf(dx * dx + dy * dy);
            }
            const float m = std::max(l, 0.01f);
            const float o = (copy[j].radius + p.collide_padding) + (copy[k].radius + p.collide_padding);
            if (!(m < o)) continue;
            const float s = (o - m) / m * 0.5f;
            nodes[j].vx += dx * s;
            nodes[j].vy += dy * s;
            if (!nodes[k].pinned) {
                nodes[k].vx -= dx * s;
                nodes[k].vy -= dy * s;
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

}  // namespace force_layout_test
