// The passes of a large layout: the many-body force through a quadtree of
// centres of mass, and collisions through a grid. Both visit nodes and pairs
// in an order fixed by the positions alone, so a step is as deterministic as
// the exact one; the tree pass gives each node's sum to one thread only.
#include "org_core/force_layout.hpp"

#include "force_layout/pair_term.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

namespace force_layout {

namespace {

// Deeper than this, bodies share a leaf: they are then within a
// millionth of the layout's width of each other.
constexpr int kMaxDepth = 20;
// Below this many nodes a thread costs more to start than it saves.
constexpr std::size_t kNodesPerThread = 2048;
constexpr unsigned kMaxThreads = 8;

unsigned worker_count(std::size_t n) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = n / kNodesPerThread;
    return static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, std::min(cores, kMaxThreads)));
}

// Runs `work(begin, end)` over [0, n) in `workers` contiguous pieces, the
// first on the calling thread.
template <class Work>
void split(std::size_t n, unsigned workers, const Work& work) {
    if (workers <= 1) {
        work(std::size_t{0}, n);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    const std::size_t piece = (n + workers - 1) / workers;
    for (unsigned w = 1; w < workers; ++w) {
        const std::size_t begin = std::min(n, w * piece), end = std::min(n, begin + piece);
        try {
            threads.emplace_back([&work, begin, end] { work(begin, end); });
        } catch (...) {
            work(begin, end);  // no thread to be had: the piece is done here
        }
    }
    work(0, std::min(n, piece));
    for (std::thread& t : threads) t.join();
}

}  // namespace

void ForceSimulation::many_body_tree(float c) {
    const std::size_t n = x_.size();
    const float* xs = x_.data();
    const float* ys = y_.data();

    // The root square holds every node.
    float x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (std::size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return many_body(c);
    cells_.clear();
    cells_.reserve(2 * n);
    next_body_.assign(n, -1);
    Cell root;
    root.half = std::max({x1 - x0, y1 - y0, 1.0f}) * 0.5f + 1.0f;
    root.square_x = (x0 + x1) * 0.5f;
    root.square_y = (y0 + y1) * 0.5f;
    cells_.push_back(root);

    const auto quadrant = [](const Cell& cell, float x, float y) {
        return (x >= cell.square_x ? 1 : 0) | (y >= cell.square_y ? 2 : 0);
    };
    const auto new_child = [&](std::int32_t parent, int q) {
        Cell child;
        child.half = cells_[parent].half * 0.5f;
        child.square_x = cells_[parent].square_x + ((q & 1) ? child.half : -child.half);
        child.square_y = cells_[parent].square_y + ((q & 2) ? child.half : -child.half);
        cells_.push_back(child);
        const auto index = static_cast<std::int32_t>(cells_.size() - 1);
        cells_[parent].child[q] = index;
        return index;
    };
    // A leaf holds one body, or several at one point (or at the deepest level).
    std::vector<std::uint8_t> leaf(1, 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto body = static_cast<std::int32_t>(i);
        std::int32_t at = 0;
        int depth = 0;
        while (true) {
            if (!leaf[at]) {
                const int q = quadrant(cells_[at], xs[i], ys[i]);
                if (cells_[at].child[q] < 0) {
                    const std::int32_t made = new_child(at, q);
                    leaf.push_back(1);
                    cells_[made].body = body;
                    break;
                }
                at = cells_[at].child[q];
                ++depth;
                continue;
            }
            const std::int32_t held = cells_[at].body;
            if (held < 0) {  // the empty root
                cells_[at].body = body;
                break;
            }
            if (depth >= kMaxDepth || (xs[held] == xs[i] && ys[held] == ys[i])) {
                next_body_[i] = held;
                cells_[at].body = body;
                break;
            }
            // Split the leaf: its bodies, all at one point, move down together.
            leaf[at] = 0;
            cells_[at].body = -1;
            const int q = quadrant(cells_[at], xs[held], ys[held]);
            const std::int32_t made = new_child(at, q);
            leaf.push_back(1);
            cells_[made].body = held;
        }
    }
    // Masses and centres, children before parents (a child is made after its parent).
    for (std::size_t index = cells_.size(); index-- > 0;) {
        Cell& cell = cells_[index];
        float mass = 0, sx = 0, sy = 0;
        if (leaf[index]) {
            for (std::int32_t b = cell.body; b >= 0; b = next_body_[b]) {
                mass += 1.0f;
                sx += xs[b];
                sy += ys[b];
            }
        } else {
            for (std::int32_t ch : cell.child) {
                if (ch < 0) continue;
                const Cell& child = cells_[ch];
                mass += child.mass;
                sx += child.x * child.mass;
                sy += child.y * child.mass;
            }
        }
        cell.mass = mass;
        cell.x = mass > 0 ? sx / mass : cell.square_x;
        cell.y = mass > 0 ? sy / mass : cell.square_y;
    }

    const float theta2 = params.theta * params.theta;
    float* sum_x = sum_x_.data();
    float* sum_y = sum_y_.data();
    const Cell* cells = cells_.data();
    const std::uint8_t* leaves = leaf.data();
    const std::int32_t* next = next_body_.data();
    split(n, worker_count(n), [&](std::size_t begin, std::size_t end) {
        std::vector<std::int32_t> stack;
        stack.reserve(4 * kMaxDepth + 4);
        for (std::size_t j = begin; j < end; ++j) {
            float sx = 0, sy = 0;
            stack.clear();
            stack.push_back(0);
            while (!stack.empty()) {
                const std::int32_t at = stack.back();
                stack.pop_back();
                const Cell& cell = cells[at];
                if (leaves[at]) {
                    for (std::int32_t b = cell.body; b >= 0; b = next[b]) {
                        if (static_cast<std::size_t>(b) == j) continue;
                        float tx, ty;
                        pair_term(xs, ys, j, static_cast<std::size_t>(b), c, tx, ty);
                        sx += tx;
                        sy += ty;
                    }
                    continue;
                }
                const float dx = xs[j] - cell.x;
                const float dy = ys[j] - cell.y;
                const float d2 = dx * dx + dy * dy;
                const float width = 2.0f * cell.half;
                if (width * width < theta2 * d2) {
                    // Far enough: the cell's bodies act from their centre of mass.
                    const float h = std::max(d2, 1.0f);
                    const float w = c * cell.mass / (h * sqrtf(h));
                    sx += dx * w;
                    sy += dy * w;
                    continue;
                }
                for (int q = 3; q >= 0; --q)
                    if (cell.child[q] >= 0) stack.push_back(cell.child[q]);
            }
            sum_x[j] = sx;
            sum_y[j] = sy;
        }
    });
    for (std::size_t j = 0; j < n; ++j) {
        if (pinned_[j]) continue;
        vx_[j] += sum_x[j];
        vy_[j] += sum_y[j];
    }
}

void ForceSimulation::collide_grid() {
    const std::size_t n = x_.size();
    const float padding = params.collide_padding;
    // Cells about as wide as a typical padded disc; a disc much wider than a
    // cell (a hub) is tested against every node instead of filling many cells.
    reach_scratch_.resize(n);
    for (std::size_t i = 0; i < n; ++i) reach_scratch_[i] = radius_[i] + padding;
    std::vector<float> sorted = reach_scratch_;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2), sorted.end());
    const float typical = std::max(sorted[n / 2], 0.5f);
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, x_[i]), x1 = std::max(x1, x_[i]);
        y0 = std::min(y0, y_[i]), y1 = std::max(y1, y_[i]);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return collide();
    float size = 2.0f * typical;
    const float big_reach = 2.0f * size;
    x0 -= big_reach, y0 -= big_reach, x1 += big_reach, y1 += big_reach;
    // At most about four cells a node, however far a node strays.
    const double area = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    const double most_cells = 4.0 * static_cast<double>(n) + 16.0;
    if (area / (static_cast<double>(size) * size) > most_cells) size = static_cast<float>(std::sqrt(area / most_cells));
    const auto columns = static_cast<std::size_t>((x1 - x0) / size) + 1;
    const auto rows = static_cast<std::size_t>((y1 - y0) / size) + 1;
    const auto column_of = [&](float x) {
        return std::min(columns - 1, static_cast<std::size_t>(std::max(0.0f, (x - x0) / size)));
    };
    const auto row_of = [&](float y) { return std::min(rows - 1, static_cast<std::size_t>(std::max(0.0f, (y - y0) / size))); };

    std::vector<std::uint32_t> big;
    std::vector<std::uint8_t> is_big(n, 0);
    cell_start_.assign(columns * rows + 1, 0);
    // Each node's first column and row; a pair is tested in the cell where
    // the overlap of their boxes starts, which both boxes cover.
    std::vector<Entry> at(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float r = reach_scratch_[i];
        at[i] = Entry{x_[i], y_[i], r, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(column_of(x_[i] - r)),
                      static_cast<std::uint32_t>(row_of(y_[i] - r))};
    }
    // Two passes over the covered cells: count, then place.
    const auto cover = [&](std::size_t i, const auto& visit) {
        const std::size_t c1 = column_of(x_[i] + reach_scratch_[i]);
        const std::size_t r1 = row_of(y_[i] + reach_scratch_[i]);
        for (std::size_t row = at[i].row; row <= r1; ++row)
            for (std::size_t col = at[i].column; col <= c1; ++col) visit(row * columns + col);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (reach_scratch_[i] > big_reach) {
            is_big[i] = 1;
            big.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        cover(i, [&](std::size_t cell) { ++cell_start_[cell + 1]; });
    }
    for (std::size_t cell = 0; cell < columns * rows; ++cell) cell_start_[cell + 1] += cell_start_[cell];
    entries_.resize(cell_start_.back());
    std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (is_big[i]) continue;
        cover(i, [&](std::size_t cell) { entries_[fill[cell]++] = at[i]; });
    }

    const auto apart = [](float distance_squared, float reach) { return distance_squared > reach * reach * 1.001f; };
    const auto test = [&](std::size_t a, std::size_t b) {
        const std::size_t j = std::min(a, b), k = std::max(a, b);
        const float dx = x_[j] - x_[k];
        const float dy = y_[j] - y_[k];
        const float rj = reach_scratch_[j];
        if (apart(dx * dx + dy * dy, rj + reach_scratch_[k])) return;
        collide_pair(j, k, rj);
    };
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t col = 0; col < columns; ++col) {
            const std::size_t cell = row * columns + col;
            const Entry* in = entries_.data() + cell_start_[cell];
            const std::size_t count = cell_start_[cell + 1] - cell_start_[cell];
            for (std::size_t a = 0; a < count; ++a) {
                const Entry& p = in[a];
                for (std::size_t b = a + 1; b < count; ++b) {
                    const Entry& q = in[b];
                    if (std::max(p.column, q.column) != col || std::max(p.row, q.row) != row) continue;
                    const float dx = p.x - q.x, dy = p.y - q.y;
                    if (apart(dx * dx + dy * dy, p.reach + q.reach)) continue;
                    const std::size_t j = std::min(p.node, q.node), k = std::max(p.node, q.node);
                    collide_pair(j, k, reach_scratch_[j]);
                }
            }
        }
    }
    for (std::uint32_t b : big) {
        for (std::size_t k = 0; k < n; ++k) {
            if (k == b || (is_big[k] && k < b)) continue;
            test(b, k);
        }
    }
}

}  // namespace force_layout
