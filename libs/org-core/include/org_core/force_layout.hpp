#pragma once
// Force-directed layout of the note graph. Each step applies a many-body
// force, link springs, an optional pull towards a centre and an optional
// collision force, then damps velocities and moves the nodes. A cooling
// value, alpha, scales every force; below `alpha_min` a step does nothing.
// All arithmetic is 32-bit float and deterministic: the same inputs give the
// same positions, bit for bit, whatever the number of threads.
//
// Up to `exact_up_to` nodes (or with `theta` 0) the many-body force sums
// every pair and the collision tests every pair. Above it, a step costs about
// n log n: the many-body force of a far group of nodes is taken from its
// centre of mass in a quadtree (Barnes–Hut), summed for several nodes at once
// on worker threads, and collisions are found through a grid of cells.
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
    // A quadtree cell acts as one body on a node when its width is less than
    // `theta` times its distance from the node; 0 sums every pair.
    float theta = 0.0f;
    // Layouts of at most this many nodes sum every pair whatever `theta`.
    std::size_t exact_up_to = 0;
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
    bool approximate() const;
    void load();
    void many_body(float strength);
    void many_body_tree(float strength);
    void springs();
    void centre();
    void collide();
    void collide_grid();
    // The push two overlapping discs j < k share; `rj` is j's padded radius.
    void collide_pair(std::size_t j, std::size_t k, float rj);
    void store();

    // Working copies in structure-of-arrays form, reused from step to step.
    std::vector<float> x_, y_, vx_, vy_, radius_, sum_x_, sum_y_;
    std::vector<std::uint8_t> pinned_;
    std::vector<float> degree_;  // usable links per node, for the springs

    // The quadtree of the many-body force, rebuilt each step in reused storage.
    struct Cell {
        float x = 0, y = 0;  // the centre of mass once built; the square's centre while building
        float half = 0;      // half the square's width
        float mass = 0;      // bodies inside
        std::int32_t child[4] = {-1, -1, -1, -1};
        std::int32_t body = -1;  // a leaf's first body (the rest follow through next_body_); -1 inside
        float square_x = 0, square_y = 0;
    };
    std::vector<Cell> cells_;
    std::vector<std::int32_t> next_body_;
    // The collision grid: each node's entries in the cells its padded disc's box covers.
    struct Entry {
        float x, y, reach;
        std::uint32_t node, column, row;  // the first cell its box covers
    };
    std::vector<std::uint32_t> cell_start_;
    std::vector<Entry> entries_;
    std::vector<float> reach_scratch_;
};

}  // namespace force_layout
