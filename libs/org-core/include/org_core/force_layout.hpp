#pragma once
// Force-directed layout of the note graph. Each step applies an exact
// all-pairs many-body force, link springs, an optional pull towards a centre
// and an optional collision force, then damps velocities and moves the nodes.
// A cooling value, alpha, scales every force; below `alpha_min` a step does
// nothing. All arithmetic is 32-bit float and deterministic: the same inputs
// give the same positions, bit for bit.
//
// The layout stays stable for any graph: a node's springs are divided by the
// degrees of their ends (a hub's hundred links pull no harder than one), the
// centring pull moves the centre of mass rather than pressing every node
// towards the centre, and two overlapping discs share the push by area. So
// positions stay finite, and a settled layout keeps its discs apart at a size
// that grows with the square root of the node count.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace force_layout {

struct ForceNode {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float radius = 5.0f;
    bool pinned = false;  // receives no force and does not move
};

struct ForceParams {
    float charge_strength = 0.0f;  // positive pushes nodes apart, negative pulls them together
    float collide_padding = 0.0f;  // added to each radius in the collision test
    float link_strength = 0.0f;
    std::uint32_t link_iterations = 0;
    float alpha_decay = 0.0f;
    float alpha_target = 0.0f;
    float alpha_min = 0.0f;
    float velocity_decay = 0.0f;
    float center_strength = 0.0f;
    bool enable_collide = false;
    bool enable_center = false;
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

class ForceSimulation {
public:
    // Places node i at distance 10·√i from the origin at angle i × the golden
    // angle; links are kept as given (pairs past the node count are skipped at
    // every step).
    ForceSimulation(std::size_t node_count, std::vector<std::pair<std::size_t, std::size_t>> links,
                    ForceParams params);

    // One step. Allocates only when the node count changed since the last one.
    void tick();

    std::vector<ForceNode> nodes;
    std::vector<std::pair<std::size_t, std::size_t>> links;  // source, target
    ForceParams params;
    Point center;
    float alpha = 1.0f;

private:
    void load();
    void many_body(float strength);
    void springs();
    void centre();
    void collide();
    void store();

    // Working copies in structure-of-arrays form, reused from step to step.
    std::vector<float> x_, y_, vx_, vy_, radius_, sum_x_, sum_y_;
    std::vector<std::uint8_t> pinned_;
    std::vector<float> degree_;  // usable links per node, for the springs
};

}  // namespace force_layout
