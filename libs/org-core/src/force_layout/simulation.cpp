// One step of the force layout. Compiled without floating-point contraction so
// every build computes the same bits; the vector paths only run several nodes'
// sums side by side, each summed in the same order as the scalar path, and use
// the correctly rounded square root and division, so they agree bit for bit.
#include "org_core/force_layout.hpp"

#include "force_layout/pair_term.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace force_layout {

namespace {

constexpr float kGoldenAngle = 2.3999631f;
constexpr float kMinLinkLength = 0.01f;
constexpr float kMinCollideDistance = 0.01f;
constexpr float kLinkRestExtra = 30.0f;

// Angle, as a counter value, of the direction coincident nodes j < k separate in.
std::uint64_t jiggle_counter(std::size_t j, std::size_t k) { return 13 + 20 * j + 13 * (k - j - 1); }

}  // namespace

ForceSimulation::ForceSimulation(std::size_t node_count, std::vector<std::pair<std::size_t, std::size_t>> links_in,
                                 ForceParams params_in)
    : nodes(node_count), links(std::move(links_in)), params(params_in) {
    for (std::size_t i = 0; i < node_count; ++i) {
        const float fi = static_cast<float>(i);
        const float distance = 10.0f * sqrtf(fi);
        const float angle = fi * kGoldenAngle;
        nodes[i].x = distance * cosf(angle);
        nodes[i].y = distance * sinf(angle);
    }
}

bool ForceSimulation::approximate() const { return params.theta > 0.0f && nodes.size() > params.exact_up_to; }

void ForceSimulation::load() {
    const std::size_t n = nodes.size();
    if (x_.size() != n) {
        x_.resize(n);
        y_.resize(n);
        vx_.resize(n);
        vy_.resize(n);
        radius_.resize(n);
        pinned_.resize(n);
        sum_x_.resize(n);
        sum_y_.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const ForceNode& node = nodes[i];
        x_[i] = node.x;
        y_[i] = node.y;
        vx_[i] = node.vx;
        vy_[i] = node.vy;
        radius_[i] = node.radius;
        pinned_[i] = node.pinned ? 1 : 0;
    }
}

void ForceSimulation::store() {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ForceNode& node = nodes[i];
        node.x = x_[i];
        node.y = y_[i];
        node.vx = vx_[i];
        node.vy = vy_[i];
    }
}

void ForceSimulation::many_body(float c) {
    // Node j's sum runs over k in ascending order, starting from 0, and is
    // added to its velocity at the end.
    const std::size_t n = x_.size();
    const float* xs = x_.data();
    const float* ys = y_.data();
    float* sum_x = sum_x_.data();
    float* sum_y = sum_y_.data();
    std::fill(sum_x_.begin(), sum_x_.end(), 0.0f);
    std::fill(sum_y_.begin(), sum_y_.end(), 0.0f);
    std::size_t j0 = 0;
#if defined(__SSE2__)
    // Each pair is evaluated once: the term k receives from j is exactly the
    // negated term j receives from k. Blocks of four nodes j take the terms of
    // every later node k in ascending order in their lanes, while node k takes
    // the four negated terms in the order j0 .. j0 + 3; the terms from earlier
    // nodes are already in its sum. So every sum adds the same terms in the
    // same order as the plain loop over k.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 cv = _mm_set1_ps(c);
    for (; j0 + 4 <= n; j0 += 4) {
        for (std::size_t j = j0; j < j0 + 4; ++j) {
            for (std::size_t k = j0; k < j0 + 4; ++k) {
                if (k == j) continue;
                float tx, ty;
                pair_term(xs, ys, j, k, c, tx, ty);
                sum_x[j] += tx;
                sum_y[j] += ty;
            }
        }
        const __m128 xj = _mm_loadu_ps(xs + j0);
        const __m128 yj = _mm_loadu_ps(ys + j0);
        __m128 sx = _mm_loadu_ps(sum_x + j0);
        __m128 sy = _mm_loadu_ps(sum_y + j0);
        alignas(16) float tx[4];
        alignas(16) float ty[4];
        for (std::size_t k = j0 + 4; k < n; ++k) {
            const __m128 dx = _mm_sub_ps(xj, _mm_set1_ps(xs[k]));
            const __m128 dy = _mm_sub_ps(yj, _mm_set1_ps(ys[k]));
            const __m128 h = _mm_max_ps(one, _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
            const __m128 w = _mm_div_ps(cv, _mm_mul_ps(h, _mm_sqrt_ps(h)));
            const __m128 txv = _mm_mul_ps(dx, w);
            const __m128 tyv = _mm_mul_ps(dy, w);
            sx = _mm_add_ps(sx, txv);
            sy = _mm_add_ps(sy, tyv);
            _mm_store_ps(tx, txv);
            _mm_store_ps(ty, tyv);
            sum_x[k] = (((sum_x[k] - tx[0]) - tx[1]) - tx[2]) - tx[3];
            sum_y[k] = (((sum_y[k] - ty[0]) - ty[1]) - ty[2]) - ty[3];
        }
        _mm_storeu_ps(sum_x + j0, sx);
        _mm_storeu_ps(sum_y + j0, sy);
    }
#endif
    // The nodes left over take every term one by one.
    for (std::size_t j = j0; j < n; ++j) {
        for (std::size_t k = j0; k < n; ++k) {
            if (k == j) continue;
            float tx, ty;
            pair_term(xs, ys, j, k, c, tx, ty);
            sum_x[j] += tx;
            sum_y[j] += ty;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (pinned_[j]) continue;
        vx_[j] += sum_x[j];
        vy_[j] += sum_y[j];
    }
}

// A link's usable end: both indices inside the node list and not a link from a
// node to itself (which would only flip the sign of a zero velocity).
static bool usable_link(std::size_t a, std::size_t b, std::size_t n) { return a < n && b < n && a != b; }

void ForceSimulation::springs() {
    const std::size_t n = x_.size();
    if (params.link_iterations == 0) return;
    // A node's springs add up, so a note with hundreds of links would get
    // hundreds of times the push of a note with one, and the step would
    // overshoot further each time. Each spring is therefore divided by the
    // smaller degree of its two ends, and its push shared between them in
    // inverse proportion to their degrees: whatever its degree, a node's
    // springs together stay about as stiff as a single one. Two ends of
    // degree 1 get exactly the plain spring.
    degree_.assign(n, 0.0f);
    for (const auto& [a, b] : links) {
        if (!usable_link(a, b, n)) continue;
        degree_[a] += 1.0f;
        degree_[b] += 1.0f;
    }
    const float strength = params.link_strength;
    for (std::uint32_t iteration = 0; iteration < params.link_iterations; ++iteration) {
        for (const auto& [a, b] : links) {
            if (!usable_link(a, b, n)) continue;
            const float dx = x_[b] - x_[a];
            const float dy = y_[b] - y_[a];
            const float l = std::max(sqrtf(dx * dx + dy * dy), kMinLinkLength);
            const float rest = radius_[a] + radius_[b] + kLinkRestExtra;
            const float fx = dx * (l - rest) / l * strength * alpha;
            const float fy = dy * (l - rest) / l * strength * alpha;
            const float da = degree_[a];
            const float db = degree_[b];
            const float scale = 2.0f / ((da + db) * std::min(da, db));
            if (!pinned_[a]) {
                vx_[a] += fx * (db * scale);
                vy_[a] += fy * (db * scale);
            }
            if (!pinned_[b]) {
                vx_[b] -= fx * (da * scale);
                vy_[b] -= fy * (da * scale);
            }
        }
    }
}

void ForceSimulation::centre() {
    // The pull acts on the free nodes' centre of mass, every free node getting
    // the same velocity change. A pull on each node towards the centre would
    // press the whole layout into a heap that the collisions then blow apart.
    double sum_x = 0.0;
    double sum_y = 0.0;
    std::size_t free_nodes = 0;
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (pinned_[i]) continue;
        sum_x += x_[i];
        sum_y += y_[i];
        ++free_nodes;
    }
    if (free_nodes == 0) return;
    const float mean_x = static_cast<float>(sum_x / static_cast<double>(free_nodes));
    const float mean_y = static_cast<float>(sum_y / static_cast<double>(free_nodes));
    const float pull_x = (mean_x - center.x) * alpha * params.center_strength;
    const float pull_y = (mean_y - center.y) * alpha * params.center_strength;
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (pinned_[i]) continue;
        vx_[i] -= pull_x;
        vy_[i] -= pull_y;
    }
}

void ForceSimulation::collide_pair(std::size_t j, std::size_t k, float rj) {
    const float padding = params.collide_padding;
    float dx = x_[j] - x_[k];
    float dy = y_[j] - y_[k];
    float l = sqrtf(dx * dx + dy * dy);
    if (l < kMinCollideDistance) {
        const float angle = static_cast<float>(jiggle_counter(j, k));
        dx = cosf(angle);
        dy = sinf(angle);
        l = sqrtf(dx * dx + dy * dy);
    }
    const float m = std::max(l, kMinCollideDistance);
    const float reach = rj + (radius_[k] + padding);
    if (!(m < reach)) return;
    // The overlap is shared by area: a small disc against a large one
    // takes most of the push, so a hub overlapped by many small nodes is
    // not thrown across the canvas by the sum of their pushes. Equal
    // discs take half each; a free disc against a pinned one (a node
    // being dragged) takes it all.
    const float s = (reach - m) / m;
    const float rk = radius_[k] + padding;
    const float area_j = rj * rj;
    const float area_k = rk * rk;
    const float areas = area_j + area_k;
    float share_j = areas > 0.0f ? area_k / areas : 0.5f;
    if (pinned_[j]) share_j = 0.0f;
    if (pinned_[k]) share_j = 1.0f;
    const float share_k = 1.0f - share_j;
    if (!pinned_[j]) {
        vx_[j] += dx * (s * share_j);
        vy_[j] += dy * (s * share_j);
    }
    if (!pinned_[k]) {
        vx_[k] -= dx * (s * share_k);
        vy_[k] -= dy * (s * share_k);
    }
}

void ForceSimulation::collide() {
    const std::size_t n = x_.size();
    const float padding = params.collide_padding;
    // Pairs farther apart than this bound (a margin above the sum of the padded
    // radii) cannot touch, whatever the rounding; only the rest are computed in full.
    const auto apart = [](float distance_squared, float reach) { return distance_squared > reach * reach * 1.001f; };

    for (std::size_t j = 0; j < n; ++j) {
        const float rj = radius_[j] + padding;
        std::size_t k = j + 1;
#if defined(__SSE2__)
        // The test reads only positions and radii, which this pass leaves alone,
        // so four pairs are screened at once and the near ones handled in order.
        const __m128 xj = _mm_set1_ps(x_[j]);
        const __m128 yj = _mm_set1_ps(y_[j]);
        const __m128 rjv = _mm_set1_ps(rj);
        const __m128 pad = _mm_set1_ps(padding);
        const __m128 margin = _mm_set1_ps(1.001f);
        for (; k + 4 <= n; k += 4) {
            const __m128 dx = _mm_sub_ps(xj, _mm_loadu_ps(x_.data() + k));
            const __m128 dy = _mm_sub_ps(yj, _mm_loadu_ps(y_.data() + k));
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
            const __m128 reach = _mm_add_ps(rjv, _mm_add_ps(_mm_loadu_ps(radius_.data() + k), pad));
            const __m128 bound = _mm_mul_ps(_mm_mul_ps(reach, reach), margin);
            int near = _mm_movemask_ps(_mm_cmpngt_ps(d2, bound));
            while (near != 0) {
                const int lane = __builtin_ctz(static_cast<unsigned>(near));
                collide_pair(j, k + static_cast<std::size_t>(lane), rj);
                near &= near - 1;
            }
        }
#endif
        for (; k < n; ++k) {
            const float dx = x_[j] - x_[k];
            const float dy = y_[j] - y_[k];
            if (apart(dx * dx + dy * dy, rj + (radius_[k] + padding))) continue;
            collide_pair(j, k, rj);
        }
    }
}

void ForceSimulation::tick() {
    if (nodes.empty() || alpha < params.alpha_min) return;
    load();
    const bool tree = approximate();
    if (nodes.size() >= 2) {
        if (tree) many_body_tree(alpha * params.charge_strength);
        else many_body(alpha * params.charge_strength);
    }
    springs();
    if (params.enable_center) centre();
    if (params.enable_collide) {
        if (tree) collide_grid();
        else collide();
    }

    const float keep = 1.0f - params.velocity_decay;
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (pinned_[i]) {
            vx_[i] = 0.0f;
            vy_[i] = 0.0f;
            continue;
        }
        vx_[i] *= keep;
        vy_[i] *= keep;
        x_[i] += vx_[i];
        y_[i] += vy_[i];
    }
    store();
    alpha = alpha + (params.alpha_target - alpha) * params.alpha_decay;
}

}  // namespace force_layout
