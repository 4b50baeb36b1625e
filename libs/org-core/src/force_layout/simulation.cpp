// One step of the force layout. Compiled without floating-point contraction so
// every build computes the same bits; the vector paths only run several nodes'
// sums side by side, each summed in the same order as the scalar path, and use
// the correctly rounded square root and division, so they agree bit for bit.
#include "org_core/force_layout.hpp"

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

void ForceSimulation::load() {
    const std::size_t n = nodes.size();
    if (x_.size() != n) {
        x_.resize(n);
        y_.resize(n);
        vx_.resize(n);
        vy_.resize(n);
        radius_.resize(n);
        pinned_.resize(n);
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
    const std::size_t n = x_.size();
    const float* xs = x_.data();
    const float* ys = y_.data();
    std::size_t j = 0;
#if defined(__SSE2__)
    // Four receiving nodes at a time; each lane sums over k in ascending order.
    // The node's own lane adds -0, which leaves any sum unchanged.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 cv = _mm_set1_ps(c);
    const __m128 negative_zero = _mm_set1_ps(-0.0f);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    for (; j + 4 <= n; j += 4) {
        const __m128 xj = _mm_loadu_ps(xs + j);
        const __m128 yj = _mm_loadu_ps(ys + j);
        __m128 sx = _mm_setzero_ps();
        __m128 sy = _mm_setzero_ps();
        const auto add = [&](std::size_t k, bool own_block) {
            const __m128 dx = _mm_sub_ps(xj, _mm_set1_ps(xs[k]));
            const __m128 dy = _mm_sub_ps(yj, _mm_set1_ps(ys[k]));
            const __m128 h = _mm_max_ps(one, _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
            const __m128 w = _mm_div_ps(cv, _mm_mul_ps(h, _mm_sqrt_ps(h)));
            __m128 tx = _mm_mul_ps(dx, w);
            __m128 ty = _mm_mul_ps(dy, w);
            if (own_block) {
                const __m128 self = _mm_castsi128_ps(
                    _mm_cmpeq_epi32(lane, _mm_set1_epi32(static_cast<int>(k - j))));
                tx = _mm_or_ps(_mm_and_ps(self, negative_zero), _mm_andnot_ps(self, tx));
                ty = _mm_or_ps(_mm_and_ps(self, negative_zero), _mm_andnot_ps(self, ty));
            }
            sx = _mm_add_ps(sx, tx);
            sy = _mm_add_ps(sy, ty);
        };
        for (std::size_t k = 0; k < j; ++k) add(k, false);
        for (std::size_t k = j; k < j + 4; ++k) add(k, true);
        for (std::size_t k = j + 4; k < n; ++k) add(k, false);
        alignas(16) float sum_x[4];
        alignas(16) float sum_y[4];
        _mm_store_ps(sum_x, sx);
        _mm_store_ps(sum_y, sy);
        for (std::size_t l = 0; l < 4; ++l) {
            if (pinned_[j + l]) continue;
            vx_[j + l] += sum_x[l];
            vy_[j + l] += sum_y[l];
        }
    }
#endif
    for (; j < n; ++j) {
        if (pinned_[j]) continue;
        float sx = 0.0f;
        float sy = 0.0f;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == j) continue;
            const float dx = xs[j] - xs[k];
            const float dy = ys[j] - ys[k];
            const float h = std::max(dx * dx + dy * dy, 1.0f);
            const float w = c / (h * sqrtf(h));
            sx += dx * w;
            sy += dy * w;
        }
        vx_[j] += sx;
        vy_[j] += sy;
    }
}

void ForceSimulation::springs() {
    const std::size_t n = x_.size();
    const float strength = params.link_strength;
    for (std::uint32_t iteration = 0; iteration < params.link_iterations; ++iteration) {
        for (const auto& [a, b] : links) {
            // A link to the node itself would only flip the sign of a zero velocity.
            if (a >= n || b >= n || a == b) continue;
            const float dx = x_[b] - x_[a];
            const float dy = y_[b] - y_[a];
            const float l = std::max(sqrtf(dx * dx + dy * dy), kMinLinkLength);
            const float rest = radius_[a] + radius_[b] + kLinkRestExtra;
            const float fx = dx * (l - rest) / l * strength * alpha;
            const float fy = dy * (l - rest) / l * strength * alpha;
            if (!pinned_[a]) {
                vx_[a] += fx;
                vy_[a] += fy;
            }
            if (!pinned_[b]) {
                vx_[b] -= fx;
                vy_[b] -= fy;
            }
        }
    }
}

void ForceSimulation::centre() {
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (pinned_[i]) continue;
        vx_[i] -= (x_[i] - center.x) * alpha * params.center_strength;
        vy_[i] -= (y_[i] - center.y) * alpha * params.center_strength;
    }
}

void ForceSimulation::collide() {
    const std::size_t n = x_.size();
    const float padding = params.collide_padding;
    // Pairs farther apart than this bound (a margin above the sum of the padded
    // radii) cannot touch, whatever the rounding; only the rest are computed in full.
    const auto apart = [](float distance_squared, float reach) { return distance_squared > reach * reach * 1.001f; };

    const auto pair = [&](std::size_t j, std::size_t k, float rj) {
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
        const float s = (reach - m) / m * 0.5f;
        vx_[j] += dx * s;
        vy_[j] += dy * s;
        if (!pinned_[k]) {
            vx_[k] -= dx * s;
            vy_[k] -= dy * s;
        }
    };

    for (std::size_t j = 0; j < n; ++j) {
        if (pinned_[j]) continue;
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
                pair(j, k + static_cast<std::size_t>(lane), rj);
                near &= near - 1;
            }
        }
#endif
        for (; k < n; ++k) {
            const float dx = x_[j] - x_[k];
            const float dy = y_[j] - y_[k];
            if (apart(dx * dx + dy * dy, rj + (radius_[k] + padding))) continue;
            pair(j, k, rj);
        }
    }
}

void ForceSimulation::tick() {
    if (nodes.empty() || alpha < params.alpha_min) return;
    load();
    if (nodes.size() >= 2) many_body(alpha * params.charge_strength);
    springs();
    if (params.enable_center) centre();
    if (params.enable_collide) collide();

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
